/*
 * Builds the HostDef that tells what stands behind each COM port and which listeners, drives,
 * programs and nodes there are. LoadHostDef reads the file and passes its text to ParseHostDef,
 * which starts from DefaultHostDef and lets each good line change or add one entry. The parsers of
 * single values throw std::invalid_argument; ParseHostDef turns that into an entry in `problems`
 * and goes on, so a bad line costs only itself. A file that does not exist gives the defaults
 * silently.
 */
#include "core/platform/host_def.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "core/base/numbers.h"
#include "core/platform/node.h"
#include "core/platform/dos_names.h"
#include "core/platform/programs.h"
#include "core/platform/unique_fd.h"

namespace platform {
namespace {

constexpr std::string_view kPauseScaleKey = "TEST PAUSE SCALE";

std::string Trimmed(std::string_view s) {
  // The casts below matter: isspace is undefined for a negative char, which a byte above 127 can
  // be.
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

PortBackend ModemBackend(std::string host, int port) {
  PortBackend s;
  s.kind = PortBackend::kModem;
  s.host = std::move(host);
  s.port = port;
  return s;
}

// "HOST:PORT" into its two halves; throws for anything else.
std::pair<std::string, int> HostAndPort(const std::string& word, const char* what) {
  // Splits at the last colon, so a host with colons of its own stays whole: "::1:2323" gives "::1"
  // and 2323.
  size_t colon = word.rfind(':');
  if (colon == std::string::npos || colon == 0) throw std::invalid_argument(std::string(what) + " needs HOST:PORT");
  int port = 0;
  std::string_view portText = std::string_view(word).substr(colon + 1);
  auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The port must be a number to its last character, so "host:", "host:23x" and "host:0" all
  // throw.
  if (ec != std::errc() || p != portText.data() + portText.size() || port < 1 || port > 65535)
    throw std::invalid_argument("bad TCP port in " + word);
  return {word.substr(0, colon), port};
}

}  // namespace

ListenSpec ParseListenSpec(std::string_view value) {
  std::vector<std::string> w = Words(value);
  if (w.size() != 2) throw std::invalid_argument("LISTEN needs KIND HOST:PORT");
  ListenSpec l;
  // The kind is put in lower case but not checked; any word passes here.
  for (char c : w[0]) l.kind += char(std::tolower(static_cast<unsigned char>(c)));
  std::tie(l.host, l.port) = HostAndPort(w[1], "LISTEN");
  return l;
}

HostDef DefaultHostDef() {
  HostDef def;
  // Ports not set here keep PortBackend's own defaults, which is also what NONE gives.
  def.ports[0] = ModemBackend("127.0.0.1", 2323);
  def.ports[1] = ModemBackend("127.0.0.1", 2324);
  def.programs = DefaultProgramMap();
  return def;
}

PortBackend ParsePortBackend(std::string_view value) {
  std::vector<std::string> w = Words(value);
  if (w.empty()) throw std::invalid_argument("no backend named");
  std::string kind = core::Upper(w[0]);
  PortBackend s;
  if (kind == "MODEM") {
    if (w.size() < 2) throw std::invalid_argument("modem needs HOST:PORT");
    auto [host, port] = HostAndPort(w[1], "modem");
    s = ModemBackend(host, port);
    for (size_t i = 2; i < w.size(); ++i) {
      if (core::Upper(w[i]) == "RAW" && i + 1 == w.size()) {
        s.raw = true;
      } else if (i == 2) {
        s.connectText = w[i];
      } else {
        throw std::invalid_argument("unexpected '" + w[i] + "'");
      }
    }
  } else if (kind == "SERIAL") {
    if (w.size() != 2) throw std::invalid_argument("serial needs one DEVICE");
    s.kind = PortBackend::kSerial;
    s.device = w[1];
  } else if (kind == "STDIO") {
    s.kind = PortBackend::kStdio;
    if (w.size() == 2 && core::Upper(w[1]) == "TELNET") {
      s.telnet = true;
    } else if (w.size() != 1) {
      throw std::invalid_argument("unexpected '" + w[1] + "'");
    }
  } else if (kind == "NONE") {
    if (w.size() != 1) throw std::invalid_argument("unexpected '" + w[1] + "'");
  } else {
    throw std::invalid_argument("unknown backend '" + w[0] + "'");
  }
  return s;
}

HostDef ParseHostDef(std::string_view text) {
  // Since the defaults come first, a line need only name what differs. When a key is repeated the
  // last good line wins, except for LISTEN, which adds a listener each time.
  HostDef def = DefaultHostDef();
  int lineNumber = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack its newline. `end` is then the length of the text and `pos` goes one
    // past it, which ends the loop even when a bad line takes a `continue`.
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // A comment starts at the first semicolon wherever it stands, so no value can contain one.
    if (size_t semi = raw.find(';'); semi != std::string_view::npos) raw = raw.substr(0, semi);
    // Trimming also removes the carriage return of a CR LF line end.
    std::string line = Trimmed(raw);
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    auto problem = [&](const std::string& why) {
      def.problems.push_back("HOST.DEF line " + std::to_string(lineNumber) + ": " + why);
    };
    // Only the first '=' separates, so a program's command may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      problem("no '=' in \"" + line + "\"");
      continue;
    }
    std::string key = core::Upper(Trimmed(std::string_view(line).substr(0, eq)));
    std::string value = Trimmed(std::string_view(line).substr(eq + 1));
    if (key.empty()) {
      problem("no key before '='");
    } else if (key.size() == 4 && key.compare(0, 3, "COM") == 0 && key[3] >= '1' && key[3] <= '4') {
      try {
        // The port is assigned only once parsing has succeeded; after a throw it keeps its earlier
        // backend.
        def.ports[key[3] - '1'] = ParsePortBackend(value);
      } catch (const std::invalid_argument& e) {
        problem(key + ": " + e.what());
      }
    } else if (key == "NODES") {
      int n = -1;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars stops at the first character that does not fit, so the end is compared too:
      // "4x" is refused, not read as 4.
      if (ec != std::errc() || p != value.data() + value.size() || n < 1 || n > kMostNodes) {
        problem("NODES needs a number from 1 to " + std::to_string(kMostNodes));
      } else {
        def.nodes = n;
      }
    } else if (key == "LISTEN") {
      try {
        def.listeners.push_back(ParseListenSpec(value));
      } catch (const std::invalid_argument& e) {
        problem(e.what());
      }
    } else if (key == "SSH USER LOGON") {
      const std::string v = core::Upper(value);
      if (v == "ON" || v == "YES") {
        def.sshUserLogon = true;
      } else if (v == "OFF" || v == "NO") {
        def.sshUserLogon = false;
      } else {
        problem(key + " needs ON or OFF");
      }
    } else if (key == kPauseScaleKey) {
      double scale = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
      // Written as a negated range so that "nan", which from_chars accepts, is refused: every
      // comparison with it is false.
      if (ec != std::errc() || p != value.data() + value.size() || !(scale > 0 && scale <= 1)) {
        problem(key + " needs a number above 0 and at most 1");
      } else {
        def.pauseScale = scale;
      }
    } else if (key.size() == 2 && key[1] == ':' && key[0] >= 'A' && key[0] <= 'Z') {
      if (value.empty()) {
        problem(key + " needs a directory");
      } else {
        def.drives[key[0]] = value;
      }
    } else {
      // A key matched by no branch above is taken as a program's name. A new setting therefore
      // needs its branch before this one, or its lines land in `programs` without a problem being
      // noted.
      if (value.empty()) {
        problem(key + " needs a command");
      } else {
        def.programs[key] = value;
      }
    }
    if (end == text.size()) break;
  }
  return def;
}

HostDef LoadHostDef(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // Only a file that is not there means silent defaults; any other failure to open goes on to be
  // reported.
  if (!fd && errno == ENOENT) return DefaultHostDef();
  std::string text;
  int err = !fd ? errno : 0;
  char buf[4096];
  while (fd && err == 0) {
    const ssize_t r = ::read(fd.get(), buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) err = errno;
    if (r <= 0) break;
    text.append(buf, size_t(r));
  }
  // Text read before an error is thrown away, so half a file is never parsed as if it were whole.
  if (err != 0) {
    // The sysop wrote one, so the defaults standing in for it must be said.
    HostDef def = DefaultHostDef();
    def.problems.push_back(std::string("HOST.DEF cannot be read (") + std::strerror(err) + "): the defaults hold");
    return def;
  }
  return ParseHostDef(text);
}

// A name without a drive or directory, so it is looked up in the board's directory whatever its
// case.
HostDef LoadHostDef(const DosFiles& files) { return LoadHostDef(files.HostPath("HOST.DEF")); }

}  // namespace platform
