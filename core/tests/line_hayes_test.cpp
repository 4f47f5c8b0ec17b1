// The modem's command interpreter, against a telephone the test holds.
#include <gtest/gtest.h>

#include "core/platform/hayes_modem.h"
#include "core/platform/line_state.h"

namespace {

// The test sets calling to make the line ring. Answer uses that call up, so a second Answer
// without a new call fails.
struct Phone : platform::Telephone {
  bool calling = false, offHook = false, inCall = false;
  int answers = 0;
  bool Answer() override {
    if (!calling) return false;
    ++answers;
    calling = false;
    inCall = true;
    return true;
  }
  // Going on hook ends the call, but going off hook does not start one.
  void SetOffHook(bool on) override {
    offHook = on;
    if (!on) inCall = false;
  }
  bool InCall() override { return inCall; }
};

// phone must stay declared before modem: members are built in that order, and the modem is given
// the phone.
struct Modem {
  Phone phone;
  platform::HayesModem modem{phone};
  std::string Say(std::string_view bytes) {
    std::string out;
    modem.Command(bytes, out);
    return out;
  }
};

TEST(HayesModem, CommandLinesAndResultCodes) {
  // Echo is on at first, so replies start with the command itself; E0 takes effect after its own
  // line has been echoed. V0 turns a result into a digit and a CR, and Q1 silences even the OK of
  // the line that sets it. S7? prints three digits, 045, before its OK.
  struct Case {
    const char* input;
    const char* reply;
  } cases[] = {
      {"AT\r", "AT\r\r\nOK\r\n"},
      {"ATE0\r", "ATE0\r\r\nOK\r\n"},
      {"ATE0\rAT\r", "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
      {"ATE0V0\rAT\r", "ATE0V0\r0\r0\r"},
      {"ATE0Q1\rATX\r", "ATE0Q1\r"},
      {"ATE0\rATJ\r", "ATE0\r\r\nOK\r\n\r\nERROR\r\n"},
      // Everything the board sends, several commands on a line.
      {"ATE0\rATM1Q1S2=255S10=30S0=0\n\r", "ATE0\r\r\nOK\r\n"},
      {"ATE0\rATQ0X1V1\r", "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
      {"ATE0\rATH1M0\n\r", "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
      {"ATE0\r at &c1&d2 l2 \r", "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
      {"ATE0\rATS7=45S7?\r", "ATE0\r\r\nOK\r\n\r\n045\r\n\r\nOK\r\n"},
      {"ATE0\rATS99=1\r", "ATE0\r\r\nOK\r\n\r\nERROR\r\n"},
      {"ATE0\rATS0=256\r", "ATE0\r\r\nOK\r\n\r\nERROR\r\n"},
      {"ATE0\rATE2\r", "ATE0\r\r\nOK\r\n\r\nERROR\r\n"},
      // Back space edits the line; text before AT is not a command.
      {"ATE0\rxyzATHX\b0\r", "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
      // No call to answer, and no telephone line to dial.
      {"ATE0\rATA\r", "ATE0\r\r\nOK\r\n\r\nNO CARRIER\r\n"},
      {"ATE0\rATDT5551212\r", "ATE0\r\r\nOK\r\n\r\nNO CARRIER\r\n"},
      {"ATE0\rAT12345678901234567890123456789012345678901\r", "ATE0\r\r\nOK\r\n\r\nERROR\r\n"},
  };
  // A new modem for each case, or an E0 or Q1 would carry over into the next.
  for (const Case& c : cases) {
    Modem m;
    EXPECT_EQ(m.Say(c.input), c.reply) << c.input;
  }
  // Control bytes and NULs inside a command line are not commands.
  Modem m;
  m.Say("ATE0\r");
  // The length is given because the NUL would otherwise cut the string after AT.
  EXPECT_EQ(m.Say(std::string_view("AT\0\x01\r", 5)), "\r\nOK\r\n");
}

TEST(HayesModem, HookAndResetReachTheTelephone) {
  Modem m;
  m.Say("ATH1\r");
  EXPECT_TRUE(m.phone.offHook);
  m.Say("ATH0\r");
  EXPECT_FALSE(m.phone.offHook);
  m.Say("ATH1\r");
  m.Say("ATZ\r");
  EXPECT_FALSE(m.phone.offHook);
  // ATZ brings the factory profile back and answers in it.
  m.Say("ATE0V0Q1\r");
  // The profile is reset before the result is sent, so the OK appears in words despite V0 and Q1.
  // ATZ itself is not echoed, as E0 still held while it was typed; the AT after it is.
  EXPECT_EQ(m.Say("ATZ\r"), "\r\nOK\r\n");
  EXPECT_EQ(m.Say("AT\r"), "AT\r\r\nOK\r\n");
}

TEST(HayesModem, AnswerConnects) {
  Modem m;
  m.modem.SetConnectText("2400/ARQ");
  m.phone.calling = true;
  std::string out;
  // The LF after ATA arrives once the call is connected and draws no reply.
  m.modem.Command("ATE0\rATA\r\n", out);
  EXPECT_EQ(out, "ATE0\r\r\nOK\r\n\r\nCONNECT 2400/ARQ\r\n");
  EXPECT_TRUE(m.modem.dataMode());
  // In data state nothing more is a command.
  out.clear();
  m.modem.Command("ATH0\r", out);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(m.phone.inCall);
  // Numeric and X0 forms.
  Modem n;
  n.phone.calling = true;
  n.modem.SetConnectText("2400");
  // With V0 the connection at 2400 is reported as code 10; with X0, below, the speed is left off
  // and the bare CONNECT remains.
  EXPECT_EQ(n.Say("ATE0V0\rATA\r"), "ATE0V0\r0\r10\r");
  Modem x;
  x.phone.calling = true;
  EXPECT_EQ(x.Say("ATE0X0\rATA\r"), "ATE0X0\r\r\nOK\r\n\r\nCONNECT\r\n");
}

TEST(HayesModem, RingsAndAutoAnswer) {
  Modem m;
  // S0=2 answers on the second ring: the first leaves S1 at 1, the second reaches the limit and
  // connects without an ATA.
  m.Say("ATE0S0=2\r");
  m.phone.calling = true;
  std::string out;
  m.modem.Ringing(out);
  EXPECT_EQ(out, "\r\nRING\r\n");
  EXPECT_EQ(m.modem.sreg(1), 1);
  m.modem.Ringing(out);
  EXPECT_EQ(m.phone.answers, 1);
  EXPECT_TRUE(m.modem.dataMode());
  EXPECT_NE(out.find("CONNECT 2400"), std::string::npos);
  out.clear();
  m.modem.CarrierLost(out);
  EXPECT_EQ(out, "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(m.modem.dataMode());
}

TEST(HayesModem, DtrSettings) {
  // endsCall is what DtrDropped returns. D1 is the odd one: it goes back to command state but does
  // not ask for the call to end.
  struct Case {
    const char* setting;
    bool endsCall;
    bool leavesDataMode;
  } cases[] = {{"AT&D0\r", false, false}, {"AT&D1\r", false, true}, {"AT&D2\r", true, true}, {"AT&D3\r", true, true}};
  for (const Case& c : cases) {
    Modem m;
    // The setting must come before ATA, because in data state commands are no longer taken.
    m.Say(c.setting);
    m.phone.calling = true;
    m.Say("ATA\r");
    ASSERT_TRUE(m.modem.dataMode());
    EXPECT_EQ(m.modem.DtrDropped(), c.endsCall) << c.setting;
    EXPECT_EQ(!m.modem.dataMode(), c.leavesDataMode) << c.setting;
  }
}

TEST(HayesModem, StateCrossesAHandOver) {
  Modem m;
  m.Say("ATE0V0S7=45\rATH");  // a command half typed
  platform::StateWriter w;
  m.modem.Save(w);
  Modem n;
  n.modem.Restore(platform::StateReader(w.text()));
  EXPECT_EQ(n.modem.sreg(7), 45);
  // The 1 completes the saved ATH to ATH1. A bare 0 as the reply shows that E0 and V0 came across
  // too, and the command acts on the new modem's own phone.
  EXPECT_EQ(n.Say("1\r"), "0\r");
  EXPECT_TRUE(n.phone.offHook);
}

}  // namespace
