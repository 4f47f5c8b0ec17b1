// HOST.DEF: what this machine provides in place of the PC's serial ports, drives and
// DOS programs. One "KEY = VALUE" a line, ";" starts a comment, keys without regard
// to case. When the file is absent, or a line cannot be read, the defaults hold.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What stands behind one COM port.
struct PortBackend {
  enum Kind { kNone, kModem, kSerial, kStdio };
  Kind kind = kNone;
  // modem HOST:PORT [CONNECT-TEXT] [raw]
  std::string host;
  int port = 0;
  std::string connectText;  // empty: the speed the port runs at
  bool raw = false;         // plain TCP instead of telnet
  // serial DEVICE
  std::string device;
  // stdio [telnet]: the connection on standard input and output speaks telnet
  bool telnet = false;
  // A node's modem: callers come over this socket from the node manager instead of
  // to a listener of its own (-1: none).
  int nodeSocket = -1;

  bool operator==(const PortBackend&) const = default;
};

// One way in of a board of many nodes: "LISTEN = KIND HOST:PORT" (for example
// "telnet 127.0.0.1:2323"). The node manager knows which kinds it can serve.
struct ListenSpec {
  std::string kind;  // lower case
  std::string host;
  int port = 0;
  bool operator==(const ListenSpec&) const = default;
};

struct HostDef {
  // NODES: how many callers the node manager serves at once (0: one line, no manager).
  int nodes = 0;
  // LISTEN lines, in order.
  std::vector<ListenSpec> listeners;
  // SSH USER LOGON = ON: an SSH caller whose user name and password are those of a
  // USER.DAT record is logged on as that user (a wrong password is refused by SSH).
  // Off, any SSH user is let in and the board's logon follows.
  bool sshUserLogon = false;
  // COM1..COM4.
  std::array<PortBackend, 4> ports{};
  // DOS drive letter (upper case) -> host directory; drives not named stand for the
  // board directory.
  std::map<char, std::filesystem::path> drives;
  // DOS program name (upper case, as "DSZ.COM SZ": the program and the words that
  // choose what it does) -> host command line, over the defaults for this machine.
  std::map<std::string, std::string> programs;
  // One text per line that could not be read, naming the line, for the sysop.
  std::vector<std::string> problems;
  // For tests only: "TEST PAUSE SCALE = 0.05" makes every pause of the board and the
  // emulated modem's ring cadence that fraction of their length, so that a whole call
  // in a test does not sit out the seconds a caller of 1991 waited. The clock the board
  // reads (time of day, the date, time limits) is never scaled. A board serving callers
  // leaves it out; it holds 1.
  double pauseScale = 1.0;
};

// COM1 = modem 127.0.0.1:2323, COM2 = modem 127.0.0.1:2324, the default program map.
HostDef DefaultHostDef();
// Reads HOST.DEF text over the defaults.
HostDef ParseHostDef(std::string_view text);
// Reads the file at `path`; an absent file gives the defaults, and so does one that
// cannot be read, with that as its problem.
HostDef LoadHostDef(const std::filesystem::path& path);
class DosFiles;
// HOST.DEF in the board directory.
HostDef LoadHostDef(const DosFiles& files);
// The value form of a COM port line ("modem 127.0.0.1:2323 2400/ARQ raw"); throws
// std::invalid_argument with a reason for a value that is not one.
PortBackend ParsePortBackend(std::string_view value);
// The value of a LISTEN line; throws std::invalid_argument with a reason.
ListenSpec ParseListenSpec(std::string_view value);

}  // namespace platform
