// The serial backend on a pseudo-terminal (its modem lines through the ioctl seam)
// and the stdio backend on a socket pair.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "core/base/board_error.h"
#include "core/platform/line_state.h"
#include "core/platform/serial_line.h"
#include "core/platform/stdio_line.h"
#include "tests/support/line_fakes.h"

namespace {

using line_test::Eventually;

// Holds the control lines of a pretend modem in one word: a test sets inputs such as ring and
// carrier in `bits`, and finds there the outputs the line has raised. The descriptor is ignored,
// as a pseudo-terminal has no such lines of its own.
struct FakeModemLines : platform::ModemLines {
  int bits = 0;
  int Get(int) override { return bits; }
  void Set(int, int b, bool on) override { bits = on ? bits | b : bits & ~b; }
};

// Both ends stay open for the whole test, so the master can be read and the slave's settings
// looked at whatever the line does with its own descriptor. When openpty fails the name stays
// empty, which the test checks before going on.
struct Pty {
  int master = -1, slave = -1;
  std::string name;
  Pty() {
    char n[128];
    if (openpty(&master, &slave, n, nullptr, nullptr) == 0) name = n;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

TEST(SerialLine, BytesSpeedAndModemLines) {
  Pty pty;
  ASSERT_FALSE(pty.name.empty());
  FakeModemLines modem;
  platform::PortBackend backend;
  backend.kind = platform::PortBackend::kSerial;
  backend.device = pty.name;
  platform::SerialLine line(backend, modem);

  line.SetDtr(true);
  line.SetRts(true);
  EXPECT_EQ(modem.bits, TIOCM_DTR | TIOCM_RTS);
  EXPECT_FALSE(line.Carrier());
  modem.bits |= TIOCM_RI;
  EXPECT_TRUE(line.Ring());
  modem.bits = TIOCM_CD;
  EXPECT_TRUE(line.Carrier());
  line.SetDtr(false);
  EXPECT_EQ(modem.bits & TIOCM_DTR, 0);

  // Raw bytes both ways: no line discipline between the board and the modem.
  line.Write(std::string_view("ATZ\r\n\xff\x00", 7));
  std::string out;
  Eventually([&] {
    char buf[64];
    ssize_t n = read(pty.master, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    return out.size() >= 7;
  });
  // The length is given because the text ends in a zero byte that a plain C string would drop:
  // three letters, CR, LF, 0xff and 0 make 7.
  EXPECT_EQ(out, std::string("ATZ\r\n\xff\x00", 7));
  (void)!write(pty.master, "OK\r\n\x03", 5);
  std::string in;
  EXPECT_TRUE(Eventually([&] { line.Wait(0.05); line.Read(in); return in.size() >= 5; }));
  // With a line discipline at work the CR could turn into a line feed and 0x03 would count as the
  // interrupt key.
  EXPECT_EQ(in, "OK\r\n\x03");

  line.SetSpeed(19200);
  termios t{};
  // Terminal settings belong to the device, not to a descriptor, so the slave end shows what the
  // line set through its own.
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  line.SetSpeed(1234);  // not a speed the port has: left as it was
  EXPECT_EQ(line.speed(), 19200);
}

TEST(SerialLine, AMissingDeviceIsAClearError) {
  platform::PortBackend backend;
  backend.kind = platform::PortBackend::kSerial;
  backend.device = "/dev/no-such-serial-port";
  FakeModemLines modem;
  try {
    platform::SerialLine line(backend, modem);
    FAIL() << "opened a missing device";
  } catch (const core::BoardError& e) {
    EXPECT_EQ(e.code(), core::kDeviceUnavailable);
    EXPECT_NE(std::string(e.what()).find("/dev/no-such-serial-port"), std::string::npos);
  }
}

TEST(StdioLine, CarrierWhileOpenAndDtrDropCloses) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // Separate descriptors for input and output, like a program's stdin and stdout. The first one is
  // then closed so that no third copy holds the connection open.
  int in = dup(sv[0]), out = dup(sv[0]);
  close(sv[0]);
  platform::PortBackend backend;
  backend.kind = platform::PortBackend::kStdio;
  {
    platform::StdioLine line(backend, in, out);
    EXPECT_TRUE(line.Carrier());
    EXPECT_FALSE(line.Ring());
    (void)!write(sv[1], "hi\r", 3);
    std::string got;
    EXPECT_TRUE(Eventually([&] { line.Wait(0.05); line.Read(got); return got.size() >= 3; }));
    EXPECT_EQ(got, "hi\r");
    // Commands written before a connect reach the caller as text: there is no modem.
    line.Write("ATZ\n\r");
    char buf[16];
    EXPECT_EQ(read(sv[1], buf, sizeof buf), 5);

    // Across a hand-over, unread keys stay.
    (void)!write(sv[1], "ab", 2);
    EXPECT_TRUE(Eventually([&] { return line.Available() == 2; }));
    std::string state = line.SaveState();
    // The successor gets only the backend and the saved text, so the descriptors and any keys
    // already taken off the socket have to travel in that text.
    platform::StdioLine next(backend, platform::StateReader(state));
    std::string keys;
    next.Read(keys);
    EXPECT_EQ(keys, "ab");

    next.SetDtr(false);
    EXPECT_FALSE(next.Carrier());
    // The caller's end sees the connection close.
    EXPECT_TRUE(Eventually([&] { return read(sv[1], buf, sizeof buf) == 0; }));
  }
  close(in);
  close(out);
  close(sv[1]);
}

TEST(StdioLine, TheCallerLeavingDropsCarrier) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  platform::PortBackend backend;
  backend.kind = platform::PortBackend::kStdio;
  platform::StdioLine line(backend, sv[0], sv[0]);
  (void)!write(sv[1], "bye", 3);
  close(sv[1]);
  // Carrier has to notice the end by itself here, with no Wait or Read in between, and without
  // losing the three bytes still unread.
  EXPECT_TRUE(Eventually([&] { return !line.Carrier(); }));
  std::string got;
  line.Read(got);
  EXPECT_EQ(got, "bye");
  // A plain write to a socket whose peer is gone raises SIGPIPE, which by default would end the
  // whole test program.
  line.Write("nobody listens\n\r");  // no signal, no error
  close(sv[0]);
}

}  // namespace
