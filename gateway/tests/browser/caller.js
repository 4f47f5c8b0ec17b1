// A caller in Debian's chromium, for the whole-call tests: opens the board's page and
// then obeys one JSON command a line on standard input, answering each with one JSON
// line: {"op":"said"} what the board has sent so far (its WebSocket messages, as
// text), {"op":"type","keys":"..."} keys typed into the page, {"op":"screen"} the
// terminal's rows as the page shows them, {"op":"shot","path":"..."} a screenshot.
//   node caller.js URL
const readline = require("readline");
const puppeteer = require("puppeteer-core");

async function main() {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--window-size=900,700"],
  });
  const answer = (o) => process.stdout.write(JSON.stringify(o) + "\n");
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 700 });
    let said = "";
    const decoder = new TextDecoder();
    const cdp = await page.target().createCDPSession();
    await cdp.send("Network.enable");
    cdp.on("Network.webSocketFrameReceived", (e) => {
      const r = e.response;
      said += r.opcode === 2 ? decoder.decode(Buffer.from(r.payloadData, "base64"), { stream: true }) : r.payloadData;
    });
    await page.goto(process.argv[2], { waitUntil: "load", timeout: 30000 });
    answer({ ok: true });
    const lines = readline.createInterface({ input: process.stdin });
    for await (const line of lines) {
      const cmd = JSON.parse(line);
      if (cmd.op === "said") {
        const status = await page.$eval("#status", (s) => s.textContent);
        answer({ said, status });
      } else if (cmd.op === "type") {
        await page.keyboard.type(cmd.keys);
        answer({ ok: true });
      } else if (cmd.op === "screen") {
        const rows = await page.evaluate(() => {
          const b = window.boardTerminal.buffer.active;
          const out = [];
          for (let y = 0; y < window.boardTerminal.rows; ++y) out.push(b.getLine(b.viewportY + y).translateToString(true));
          return out;
        });
        answer({ rows });
      } else if (cmd.op === "shot") {
        await page.screenshot({ path: cmd.path });
        answer({ ok: true });
      } else if (cmd.op === "end") {
        break;
      }
    }
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  process.stdout.write(JSON.stringify({ error: String(e) }) + "\n");
  process.exit(1);
});
