/*
 * Packs a session into one byte string with PutInt and PutString, and unpacks it through
 * BlockReader, whose position moves past each value taken. No names or marks separate the values,
 * so writer and parser must walk the slots in the same order and widths; a slot added to one
 * belongs at the same place in the other. Separately, a table of line runs sends a user-definition
 * field to its slot.
 */
#include "core/session_state.h"

#include <stdexcept>

namespace core {

namespace {

// A block starts with this tag and a version, so a program never mistakes stray
// bytes for a caller's session.
constexpr std::string_view kBlockTag = "SESS";
// ParseSessionBlock refuses a block with another number here, so a change to the order or width of
// the slots needs a new one.
constexpr uint8_t kBlockVersion = 1;

void PutInt(std::string& out, int64_t v, int width) {
  // Shifts an unsigned copy, low byte first, so a negative value keeps its two's complement bytes:
  // -2 at width 2 goes out as FE FF.
  for (int i = 0; i < width; ++i) out += char(uint8_t(uint64_t(v) >> (8 * i)));
}

void PutString(std::string& out, const std::string& s) {
  if (s.size() > 0xFFFF) throw std::length_error("session string longer than 65535 bytes");
  PutInt(out, int64_t(s.size()), 2);
  out += s;
}

class BlockReader {
 public:
  explicit BlockReader(std::string_view b) : b_(b) {}
  std::string_view Take(size_t n) {
    // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (b_.size() - pos_ < n) throw std::runtime_error("session block cut short");
    std::string_view v = b_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  uint64_t Unsigned(int width) {
    std::string_view v = Take(size_t(width));
    uint64_t u = 0;
    for (int i = 0; i < width; ++i) u |= uint64_t(uint8_t(v[size_t(i)])) << (8 * i);
    return u;
  }
  // Going through uint16_t brings the sign back: bytes FE FF read as 65534 and become -2.
  int16_t I16() { return int16_t(uint16_t(Unsigned(2))); }
  int32_t I32() { return int32_t(uint32_t(Unsigned(4))); }
  std::string String() { return std::string(Take(size_t(Unsigned(2)))); }
  bool AtEnd() const { return pos_ == b_.size(); }

 private:
  std::string_view b_;
  size_t pos_ = 0;
};

}  // namespace

std::string SerializeSessionBlock(const SessionState& s, std::string_view extension) {
  std::string out(kBlockTag);
  out += char(kBlockVersion);
  for (int16_t v : s.commandLevel) PutInt(out, v, 2);
  for (const auto& v : s.systemText) PutString(out, v);
  for (int16_t v : s.userValue) PutInt(out, v, 2);
  for (const auto& v : s.userText) PutString(out, v);
  for (const auto& v : s.userInfo) PutString(out, v);
  for (int32_t v : s.userCount) PutInt(out, v, 4);
  for (int32_t v : s.timeValue) PutInt(out, v, 4);
  for (int32_t v : {s.chatLineMinute, s.systemLong15, s.spare, s.secondLineState}) PutInt(out, v, 4);
  for (int16_t v : {s.uartData, s.uartIer, s.uartLcr, s.uartMcr, s.uartLsr, s.uartMsr}) PutInt(out, v, 2);
  for (const auto& table : s.uartTable)
    for (int16_t v : table) PutInt(out, v, 2);
  PutInt(out, int64_t(extension.size()), 4);
  out += extension;
  return out;
}

SessionState ParseSessionBlock(std::string_view block, std::string* extension) {
  BlockReader r(block);
  if (r.Take(kBlockTag.size()) != kBlockTag) throw std::runtime_error("not a session block");
  if (uint8_t(r.Take(1)[0]) != kBlockVersion) throw std::runtime_error("session block of another version");
  SessionState s;
  for (auto& v : s.commandLevel) v = r.I16();
  for (auto& v : s.systemText) v = r.String();
  for (auto& v : s.userValue) v = r.I16();
  for (auto& v : s.userText) v = r.String();
  for (auto& v : s.userInfo) v = r.String();
  for (auto& v : s.userCount) v = r.I32();
  for (auto& v : s.timeValue) v = r.I32();
  for (int32_t* v : {&s.chatLineMinute, &s.systemLong15, &s.spare, &s.secondLineState}) *v = r.I32();
  for (int16_t* v : {&s.uartData, &s.uartIer, &s.uartLcr, &s.uartMcr, &s.uartLsr, &s.uartMsr}) *v = r.I16();
  for (auto& table : s.uartTable)
    for (auto& v : table) v = r.I16();
  const size_t extLength = size_t(r.Unsigned(4));
  std::string_view ext = r.Take(extLength);
  if (!r.AtEnd()) throw std::runtime_error("session block has trailing bytes");
  if (extension) *extension = std::string(ext);
  return s;
}

namespace {

// One run of USER.DEF lines that fills consecutive slots of one array.
struct UserDefRun {
  // Exactly one of the three member pointers is set in a run, and it picks both the array and
  // whether the text or the number is stored.
  int firstLine, lastLine, firstSlot;
  std::array<std::string, 17> SessionState::*text = nullptr;
  std::array<int16_t, 17> SessionState::*value = nullptr;
  std::array<int32_t, 17> SessionState::*count = nullptr;
};

constexpr UserDefRun kUserDefRuns[] = {
    {2, 4, 1, &SessionState::userText},
    {11, 21, 2, nullptr, &SessionState::userValue},
    {22, 26, 3, nullptr, nullptr, &SessionState::timeValue},
    {28, 30, 1, &SessionState::userInfo},
    {31, 40, 1, nullptr, nullptr, &SessionState::userCount},
};

}  // namespace

bool CopyUserDefField(SessionState& state, int line, const std::string& text, long number) {
  for (const UserDefRun& run : kUserDefRuns) {
    if (line < run.firstLine || line > run.lastLine) continue;
    const size_t slot = size_t(run.firstSlot + line - run.firstLine);
    if (run.text) (state.*run.text)[slot] = text;
    else if (run.value) (state.*run.value)[slot] = int16_t(number);
    else (state.*run.count)[slot] = int32_t(number);
    return true;
  }
  return false;
}

}  // namespace core
