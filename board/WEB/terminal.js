// The caller's terminal: an 80 by 25 screen in the PC's colours, joined to the board by
// a WebSocket whose binary messages carry the caller's bytes both ways. The board sends
// its text to this terminal as UTF-8 (the box lines and shades of the PC's character
// set as their Unicode characters), and takes the keys typed here the same way.
(function () {
  const pc = {
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
    brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa",
  };
  const term = new Terminal({ cols: 80, rows: 25, theme: pc, scrollback: 500,
                              fontFamily: '"DejaVu Sans Mono", monospace' });
  term.open(document.getElementById("terminal"));
  window.boardTerminal = term;

  const status = document.getElementById("status");
  const say = (text) => { status.textContent = text; };
  const ws = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/", "board");
  ws.binaryType = "arraybuffer";
  ws.onopen = () => { say("Connected to the board"); term.focus(); };
  ws.onmessage = (e) => { term.write(new Uint8Array(e.data)); };
  ws.onclose = () => { say("The call has ended. Load the page again to call again."); };
  ws.onerror = () => { say("The board cannot be reached."); };

  const utf8 = new TextEncoder();
  term.onData((keys) => { if (ws.readyState === WebSocket.OPEN) ws.send(utf8.encode(keys)); });
})();
