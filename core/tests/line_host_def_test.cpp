// HOST.DEF: COM port backends, drives and programs, over the defaults.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform/host_def.h"
#include "core/platform/modem_line.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::PortBackend;

// Having no file is normal and reports no problem. Ports are indexed from 0, so ports[0] is COM1.
TEST(HostDef, AbsentFileGivesTheTwoEmulatedModems) {
  testing_support::TempDir dir;
  platform::HostDef def = platform::LoadHostDef(dir.path() / "HOST.DEF");
  EXPECT_EQ(def.ports[0].kind, PortBackend::kModem);
  EXPECT_EQ(def.ports[0].host, "127.0.0.1");
  EXPECT_EQ(def.ports[0].port, 2323);
  EXPECT_EQ(def.ports[1].port, 2324);
  EXPECT_EQ(def.ports[2].kind, PortBackend::kNone);
  EXPECT_TRUE(def.drives.empty());
  EXPECT_TRUE(def.problems.empty());
}

TEST(HostDef, AFileThatCannotBeReadIsAProblemAndTheDefaultsHold) {
  testing_support::TempDir dir;
  // A directory of that name exists but cannot be read as a file. Unlike permission bits, this
  // also works when the tests run as root.
  std::filesystem::create_directory(dir.path() / "HOST.DEF");
  platform::HostDef def = platform::LoadHostDef(dir.path() / "HOST.DEF");
  EXPECT_EQ(def.ports[0].port, 2323);
  ASSERT_EQ(def.problems.size(), 1u);
  EXPECT_EQ(def.problems[0].rfind("HOST.DEF cannot be read", 0), 0u) << def.problems[0];
}

TEST(HostDef, BackendForms) {
  // After the address a modem may have a connect text and then raw, in that order; raw on its own
  // is taken as the flag, not as the text. Keywords are read in either case, and fields a kind
  // does not use stay empty or 0.
  struct Case {
    const char* value;
    PortBackend::Kind kind;
    const char* host;
    int port;
    const char* connectText;
    bool raw;
    const char* device;
  } cases[] = {
      {"modem 127.0.0.1:2323", PortBackend::kModem, "127.0.0.1", 2323, "", false, ""},
      {"MODEM 127.0.0.1:2323 2400/ARQ", PortBackend::kModem, "127.0.0.1", 2323, "2400/ARQ", false, ""},
      {"modem 127.0.0.1:2323 2400/ARQ raw", PortBackend::kModem, "127.0.0.1", 2323, "2400/ARQ", true, ""},
      {"modem localhost:23 RAW", PortBackend::kModem, "localhost", 23, "", true, ""},
      {"serial /dev/ttyS0", PortBackend::kSerial, "", 0, "", false, "/dev/ttyS0"},
      {"stdio", PortBackend::kStdio, "", 0, "", false, ""},
      {"none", PortBackend::kNone, "", 0, "", false, ""},
  };
  for (const Case& c : cases) {
    PortBackend s = platform::ParsePortBackend(c.value);
    EXPECT_EQ(s.kind, c.kind) << c.value;
    EXPECT_EQ(s.host, c.host) << c.value;
    EXPECT_EQ(s.port, c.port) << c.value;
    EXPECT_EQ(s.connectText, c.connectText) << c.value;
    EXPECT_EQ(s.raw, c.raw) << c.value;
    EXPECT_EQ(s.device, c.device) << c.value;
  }
  EXPECT_TRUE(platform::ParsePortBackend("stdio telnet").telnet);
  // Ports 0 and 70000 are out of range, and 23x is refused whole, not read as 23. With two words
  // after the address the second must be raw. Here a bad value throws; within a file, ParseHostDef
  // records it as a problem and reads on.
  for (const char* bad : {"", "modem", "modem 127.0.0.1", "modem :23", "modem h:0", "modem h:70000",
                          "modem h:23x", "modem h:23 a b", "serial", "serial a b", "stdio x", "fax 1"}) {
    EXPECT_THROW(platform::ParsePortBackend(bad), std::invalid_argument) << bad;
  }
}

TEST(HostDef, FileOverridesDefaultsAndNamesBadLines) {
  // Keys are matched without regard to case or the blanks around them, and text after a semicolon
  // is dropped. A drive is stored under its upper-case letter without the colon. A key that is no
  // known setting, such as DSZ.COM, names a program, and its value keeps its arguments.
  platform::HostDef def = platform::ParseHostDef(
      "; the board's machine\r\n"
      "com1 = serial /dev/ttyUSB0   ; the real modem\r\n"
      "  Com3=modem 0.0.0.0:2400 raw\r\n"
      "c: = /srv/board\r\n"
      "DSZ.COM = sz -vv\r\n"
      "COM2 = telephone\r\n"
      "nonsense line\r\n"
      "E: =\r\n");
  EXPECT_EQ(def.ports[0].kind, PortBackend::kSerial);
  EXPECT_EQ(def.ports[0].device, "/dev/ttyUSB0");
  // A line that cannot be read leaves the default in place.
  EXPECT_EQ(def.ports[1].kind, PortBackend::kModem);
  EXPECT_EQ(def.ports[1].port, 2324);
  EXPECT_EQ(def.ports[2].port, 2400);
  EXPECT_TRUE(def.ports[2].raw);
  EXPECT_EQ(def.drives.at('C'), "/srv/board");
  EXPECT_EQ(def.programs.at("DSZ.COM"), "sz -vv");
  ASSERT_EQ(def.problems.size(), 3u);
  EXPECT_NE(def.problems[0].find("line 6"), std::string::npos);
  EXPECT_NE(def.problems[1].find("line 7"), std::string::npos);
  EXPECT_NE(def.problems[2].find("line 8"), std::string::npos);
}

TEST(HostDef, NodesAndWaysInOfABoardOfManyLines) {
  platform::HostDef def = platform::ParseHostDef(
      "NODES = 16\r\n"
      "listen = TELNET 127.0.0.1:2323\r\n"
      "LISTEN = ssh 0.0.0.0:2222\r\n"
      "LISTEN = telnet\r\n"
      "LISTEN = telnet 127.0.0.1:0\r\n"
      "NODES = 0\r\n"
      "NODES = many\r\n");
  EXPECT_EQ(def.nodes, 16);
  // The kinds are the manager's to know: the file only names them.
  EXPECT_EQ(def.listeners, (std::vector<platform::ListenSpec>{{"telnet", "127.0.0.1", 2323}, {"ssh", "0.0.0.0", 2222}}));
  ASSERT_EQ(def.problems.size(), 4u);
  EXPECT_NE(def.problems[0].find("line 4"), std::string::npos);
  EXPECT_NE(def.problems[3].find("line 7"), std::string::npos);
  // Neither is taken for a program's name.
  EXPECT_EQ(def.programs.count("NODES") + def.programs.count("LISTEN"), 0u);
}

TEST(HostDef, SshUserLogonIsOffUnlessTurnedOn) {
  EXPECT_FALSE(platform::ParseHostDef("").sshUserLogon);
  // ON and YES both count, in either case, and the last line wins. A word that is neither leaves
  // the logon off and is reported.
  struct Case {
    const char* text;
    bool on;
    size_t problems;
  };
  for (const Case c : {Case{"SSH USER LOGON = on\r\n", true, 0}, Case{"ssh user logon = YES\r\n", true, 0},
                       Case{"SSH USER LOGON = ON\r\nSSH USER LOGON = OFF\r\n", false, 0},
                       Case{"SSH USER LOGON = maybe\r\n", false, 1}}) {
    SCOPED_TRACE(c.text);
    const platform::HostDef def = platform::ParseHostDef(c.text);
    EXPECT_EQ(def.sshUserLogon, c.on);
    EXPECT_EQ(def.problems.size(), c.problems);
    EXPECT_EQ(def.programs.count("SSH USER LOGON"), 0u);
  }
}

TEST(HostDef, TheTestPauseScaleIsAFractionAndShortensOnlyTheRingCadence) {
  EXPECT_EQ(platform::ParseHostDef("COM1 = none\r\n").pauseScale, 1.0);
  // The key contains blanks, so it must be recognised as a setting before the rest is taken for a
  // program's name.
  const platform::HostDef def = platform::ParseHostDef("test pause scale = 0.05\r\n");
  EXPECT_TRUE(def.problems.empty());
  EXPECT_DOUBLE_EQ(def.pauseScale, 0.05);
  EXPECT_EQ(def.programs.count("TEST PAUSE SCALE"), 0u);
  // Zero, negative values and values above 1 are refused, as is a number with anything after it.
  // The scale then stays at 1.0, with one problem noted.
  for (const char* bad : {"0", "-1", "1.5", "fast", "0.5x", ""}) {
    const platform::HostDef d = platform::ParseHostDef(std::string("TEST PAUSE SCALE = ") + bad + "\r\n");
    EXPECT_EQ(d.pauseScale, 1.0) << bad;
    EXPECT_EQ(d.problems.size(), 1u) << bad;
  }
  // Half of the default cadence gives 1.0 on and 2.0 off, so the defaults are 2 and 4. The waits
  // for an unanswered call and a stalled write must stay at full length.
  const platform::ModemTimings t = platform::ModemTimings{}.RingScaled(0.5);
  EXPECT_DOUBLE_EQ(t.ringOn, 1.0);
  EXPECT_DOUBLE_EQ(t.ringOff, 2.0);
  EXPECT_DOUBLE_EQ(t.unanswered, platform::ModemTimings{}.unanswered);
  EXPECT_DOUBLE_EQ(t.writeStall, platform::ModemTimings{}.writeStall);
}

}  // namespace
