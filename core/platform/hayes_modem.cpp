/*
 * Interprets the bytes from the computer as AT commands and appends the modem's replies to the
 * caller's string. Command collects a line byte by byte and hands it to Execute, which runs its
 * commands from left to right and asks the Telephone for what concerns the call. A connect, by
 * command or by auto-answer in Ringing, sets data state, in which Command takes nothing;
 * CarrierLost, or a DTR drop that is not ignored, leads back to command state. The S-registers and
 * the echo, quiet and verbose settings shape the replies throughout.
 */
#include "core/platform/hayes_modem.h"

#include <cctype>
#include <cstdio>

#include "core/platform/line_state.h"

namespace platform {

// Reads only the leading digits: "2400/ARQ" counts as 2400 and gives 10. Text without leading
// digits and speeds outside the table give 1, the plain CONNECT code.
int ConnectCode(std::string_view text) {
  long speed = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    speed = speed * 10 + (c - '0');
    // Stops long before a row of digits could overflow; a speed this high gets the default anyway.
    if (speed > 1000000) break;
  }
  switch (speed) {
    case 1200: return 5;
    case 2400: return 10;
    case 4800: return 11;
    case 9600: return 12;
    case 19200: return 14;
    default: return 1;
  }
}

// Leaves dataMode_, lastLine_ and connectText_ alone: a reset by itself neither ends data state
// nor forgets the line that A/ repeats.
void HayesModem::Reset() {
  echo_ = true;
  quiet_ = false;
  verbose_ = true;
  x_ = 4;
  // The profile a sysop stores in a board's modem: carrier detect follows the
  // carrier, DTR dropped hangs up.
  ampC_ = 1;
  ampD_ = 2;
  sreg_.fill(0);
  sreg_[2] = 43;   // escape character '+'
  sreg_[3] = 13;   // carriage return
  sreg_[4] = 10;   // line feed
  sreg_[5] = 8;    // back space
  sreg_[6] = 2;
  sreg_[7] = 30;
  sreg_[8] = 2;
  sreg_[9] = 6;
  sreg_[10] = 14;
  sreg_[11] = 95;
  sreg_[12] = 50;
  scan_ = 0;
  line_.clear();
}

// Result values are both the index into the words and the numeric codes, so the two must stay in
// step; the empty word fills 5, which no Result has. BUSY goes out framed as a word when verbose,
// else as "7" and a carriage return.
void HayesModem::Report(Result r, std::string& toComputer, std::string_view text) {
  if (quiet_) return;
  static const char* words[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "", "NO DIALTONE", "BUSY", "NO ANSWER"};
  if (verbose_) {
    InfoLine(text.empty() ? std::string_view(words[r]) : text, toComputer);
  } else {
    toComputer += std::to_string(r);
    toComputer += static_cast<char>(sreg_[3]);
  }
}

// The framing characters come from S3 and S4 at each call, so a changed register shows in the next
// reply.
void HayesModem::InfoLine(std::string_view text, std::string& toComputer) {
  if (quiet_) return;
  char cr = static_cast<char>(sreg_[3]), lf = static_cast<char>(sreg_[4]);
  toComputer += cr;
  toComputer += lf;
  toComputer += text;
  toComputer += cr;
  toComputer += lf;
}

// X0 gives the bare result, CONNECT or 1. From X1 up the speed is told too: with the text "2400"
// that is "CONNECT 2400" in words or 10 in numbers.
void HayesModem::ReportConnect(std::string& toComputer) {
  if (quiet_) return;
  if (x_ == 0) {
    Report(kConnect, toComputer);
  } else if (verbose_) {
    Report(kConnect, toComputer, "CONNECT " + connectText_);
  } else {
    toComputer += std::to_string(ConnectCode(connectText_));
    toComputer += static_cast<char>(sreg_[3]);
  }
}

void HayesModem::Command(std::string_view bytes, std::string& toComputer) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Tested for each byte and before the echo, because Execute below can switch to data state in
    // the middle of `bytes`.
    if (dataMode_) return;
    char c = bytes[i];
    if (echo_) toComputer += c;
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    switch (scan_) {
      case 0:
        if (up == 'A') scan_ = 1;
        break;
      case 1:
        if (up == 'T') {
          scan_ = 2;
          line_.clear();
          overflow_ = false;
        } else if (c == '/') {
          // A/ acts at once, without a carriage return.
          scan_ = 0;
          Execute(lastLine_, toComputer);
        } else {
          // A second A may begin the real prefix, so the AT in "AAT" still counts.
          scan_ = up == 'A' ? 1 : 0;
        }
        break;
      default:
        // The line end and the backspace follow S3 and S5 as they stand now. An overlong line is
        // not run and leaves lastLine_ as it was.
        if (c == static_cast<char>(sreg_[3])) {
          scan_ = 0;
          if (overflow_) {
            Report(kError, toComputer);
          } else {
            lastLine_ = line_;
            Execute(line_, toComputer);
          }
        } else if (c == static_cast<char>(sreg_[5])) {
          if (!line_.empty()) line_.pop_back();
        } else if (static_cast<unsigned char>(c) >= 32 && c != ' ') {
          // The modem's buffer holds 40 characters; a longer line is an error.
          if (line_.size() < 40) {
            // Blanks and control characters do not get here and take up no room: "AT s0 = 1" is
            // collected as "S0=1".
            line_ += up;
          } else {
            overflow_ = true;
          }
        }
        break;
    }
  }
}

// Stops at the first bad command with ERROR, but what ran before it stays in force: "E0X9" turns
// echo off and still reports ERROR. A line gets one result code, either the OK at the end or that
// of the command that returned early. An empty line, from a bare AT, is OK.
void HayesModem::Execute(const std::string& line, std::string& toComputer) {
  size_t i = 0;
  // Reads the digits at `i` and moves past them, or gives `fallback` when there are none, so ATH
  // means ATH0. The cap at 9999 prevents overflow and still lies above every limit tested below.
  auto number = [&](int fallback) {
    if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return fallback;
    int v = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
      v = v * 10 + (line[i++] - '0');
      if (v > 9999) v = 9999;
    }
    return v;
  };
  while (i < line.size()) {
    char cmd = line[i++];
    if (cmd == '&') {
      if (i >= line.size()) return Report(kError, toComputer);
      char amp = line[i++];
      int v = number(0);
      switch (amp) {
        case 'C':
          if (v > 1) return Report(kError, toComputer);
          ampC_ = v;
          break;
        case 'D':
          if (v > 3) return Report(kError, toComputer);
          ampD_ = v;
          break;
        case 'F': Reset(); break;
        case 'W': case 'V': case 'K': case 'Q': case 'S': case 'G': case 'J': case 'P':
        case 'R': case 'T': case 'X': case 'Y': case 'Z':
          break;  // accepted; nothing to store or test on this line
        default: return Report(kError, toComputer);
      }
      continue;
    }
    switch (cmd) {
      case 'A':
        if (phone_.Answer()) {
          dataMode_ = true;
          ReportConnect(toComputer);
        } else {
          Report(kNoCarrier, toComputer);
        }
        return;  // nothing after A is read
      case 'D':
        // There is no telephone line to dial out on.
        phone_.SetOffHook(false);
        return Report(kNoCarrier, toComputer);
      case 'Z':
        number(0);
        phone_.SetOffHook(false);
        Reset();
        return Report(kOk, toComputer);
      case 'H': {
        int v = number(0);
        if (v > 1) return Report(kError, toComputer);
        phone_.SetOffHook(v == 1);
        break;
      }
      case 'O':
        number(0);
        // Resumes a call that outlived data state, as one does after a DTR drop under &D1.
        if (!phone_.InCall()) return Report(kNoCarrier, toComputer);
        dataMode_ = true;
        return ReportConnect(toComputer);
      case 'E': {
        int v = number(0);
        if (v > 1) return Report(kError, toComputer);
        echo_ = v == 1;
        break;
      }
      case 'Q': {
        int v = number(0);
        if (v > 1) return Report(kError, toComputer);
        quiet_ = v == 1;
        break;
      }
      case 'V': {
        int v = number(0);
        if (v > 1) return Report(kError, toComputer);
        verbose_ = v == 1;
        break;
      }
      case 'X': {
        int v = number(0);
        if (v > 4) return Report(kError, toComputer);
        x_ = v;
        break;
      }
      case 'M': case 'L': case 'B': case 'C': case 'F': case 'P': case 'T': case 'Y': {
        // Only the range is checked; the value has no effect, so a set-up string holding these
        // commands can still end in OK.
        int v = number(0);
        if (v > 3) return Report(kError, toComputer);
        break;
      }
      case 'I': {
        int v = number(0);
        if (v > 7) return Report(kError, toComputer);
        if (v == 0) InfoLine("248", toComputer);
        if (v == 3) InfoLine("LAMPLIT MODEM 2400", toComputer);
        break;
      }
      case 'S': {
        // The -1 tells a missing register number from S0, so "S=1" is an error. An operator must
        // follow the number: "S0=1" stores 1, "S0?" answers 001, and "S0=" without a value stores
        // 0.
        int n = number(-1);
        if (n < 0 || n >= static_cast<int>(sreg_.size()) || i >= line.size())
          return Report(kError, toComputer);
        char op = line[i++];
        if (op == '=') {
          int v = number(0);
          if (v > 255) return Report(kError, toComputer);
          sreg_[n] = v;
        } else if (op == '?') {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%03d", sreg_[n]);
          InfoLine(buf, toComputer);
        } else {
          return Report(kError, toComputer);
        }
        break;
      }
      default:
        return Report(kError, toComputer);
    }
  }
  Report(kOk, toComputer);
}

void HayesModem::Ringing(std::string& toComputer) {
  Report(kRing, toComputer);
  // Stops at 255, the most a register may hold. With S0 at 2, the first ring makes S1 1 and sends
  // only RING; the second makes it 2 and the call is answered. If Answer fails, the count stays
  // and the next ring tries again.
  if (sreg_[1] < 255) ++sreg_[1];
  if (sreg_[0] > 0 && sreg_[1] >= sreg_[0] && !dataMode_ && phone_.Answer()) {
    dataMode_ = true;
    sreg_[1] = 0;
    ReportConnect(toComputer);
  }
}

void HayesModem::CarrierLost(std::string& toComputer) {
  // Only a call lost in data state is reported. Resetting the scanner drops a half-typed command
  // line.
  bool wasData = dataMode_;
  dataMode_ = false;
  scan_ = 0;
  if (wasData) Report(kNoCarrier, toComputer);
}

bool HayesModem::DtrDropped() {
  // &D0 changes nothing, &D2 ends the call, and &D3 also restores the profile. The Telephone is
  // not told here, so the caller must hang up on true.
  if (ampD_ == 0) return false;
  dataMode_ = false;
  scan_ = 0;
  if (ampD_ == 1) return false;  // back to command state, the call stays
  if (ampD_ == 3) Reset();
  return true;
}

void HayesModem::Save(StateWriter& out) const {
  out.Add("hayes.echo", echo_);
  out.Add("hayes.quiet", quiet_);
  out.Add("hayes.verbose", verbose_);
  out.Add("hayes.data", dataMode_);
  out.Add("hayes.x", x_);
  out.Add("hayes.c", ampC_);
  out.Add("hayes.d", ampD_);
  std::string regs;
  // One byte holds a register, as Execute refuses values above 255 and Ringing stops S1 there.
  for (int v : sreg_) regs += static_cast<char>(v);
  out.Add("hayes.s", regs);
  out.Add("hayes.scan", scan_);
  out.Add("hayes.line", line_);
  out.Add("hayes.last", lastLine_);
  out.Add("hayes.connect", connectText_);
}

void HayesModem::Restore(const StateReader& in) {
  echo_ = in.Flag("hayes.echo", true);
  quiet_ = in.Flag("hayes.quiet");
  verbose_ = in.Flag("hayes.verbose", true);
  dataMode_ = in.Flag("hayes.data");
  x_ = static_cast<int>(in.Number("hayes.x", 4));
  ampC_ = static_cast<int>(in.Number("hayes.c", 1));
  ampD_ = static_cast<int>(in.Number("hayes.d", 2));
  std::string regs = in.Text("hayes.s");
  // The unsigned cast keeps values above 127 from coming back negative. Registers beyond the end
  // of a shorter text keep their present values.
  for (size_t n = 0; n < sreg_.size() && n < regs.size(); ++n) sreg_[n] = static_cast<unsigned char>(regs[n]);
  scan_ = static_cast<int>(in.Number("hayes.scan"));
  line_ = in.Text("hayes.line");
  lastLine_ = in.Text("hayes.last");
  connectText_ = in.Text("hayes.connect", "2400");
}

}  // namespace platform
