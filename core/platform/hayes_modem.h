// The command interpreter of a Hayes-compatible 2400 bps modem of 1991: "AT"
// command lines with several commands each, result codes in words or numbers, the
// S-registers, and the command and data states. What the modem does on the
// telephone side (answer, go off-hook, hang up) it asks of its Telephone.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

class StateReader;
class StateWriter;

class Telephone {
 public:
  virtual ~Telephone() = default;
  // Takes the waiting call; false when nobody is there.
  virtual bool Answer() = 0;
  // Off-hook (busy to callers) or back on-hook; going on-hook ends a call.
  virtual void SetOffHook(bool offHook) = 0;
  virtual bool InCall() = 0;
};

class HayesModem {
 public:
  enum Result { kOk = 0, kConnect = 1, kRing = 2, kNoCarrier = 3, kError = 4, kNoDialtone = 6, kBusy = 7, kNoAnswer = 8 };

  explicit HayesModem(Telephone& phone) : phone_(phone) { Reset(); }

  // ATZ and &F: the factory profile.
  void Reset();
  // Bytes from the computer in command state: echoed when E1, executed at each
  // carriage return. Replies are appended to `toComputer`. A command that connects
  // puts the modem in data state; what followed it in `bytes` (the line feed after
  // "ATA" and its carriage return) came while the modem was busy answering and is
  // not passed on.
  void Command(std::string_view bytes, std::string& toComputer);

  // Telephone events.
  void Ringing(std::string& toComputer);            // one ring: RING, S1, auto-answer
  void RingStopped() { sreg_[1] = 0; }
  void CarrierLost(std::string& toComputer);        // NO CARRIER, back to command state
  // DTR dropped: what &D asks for. Returns true when the call is to be ended.
  bool DtrDropped();

  bool dataMode() const { return dataMode_; }
  // &C0: carrier detect is held on whatever the line does.
  bool carrierForcedOn() const { return ampC_ == 0; }
  // &D0: DTR is ignored.
  bool dtrIgnored() const { return ampD_ == 0; }
  int sreg(int n) const { return sreg_[n]; }
  // The text after "CONNECT " in a connect result.
  void SetConnectText(std::string text) { connectText_ = std::move(text); }

  void Save(StateWriter& out) const;
  void Restore(const StateReader& in);

 private:
  void Execute(const std::string& line, std::string& toComputer);
  void Report(Result r, std::string& toComputer, std::string_view text = {});
  void ReportConnect(std::string& toComputer);
  // A line of text framed as the modem frames its words: CR LF text CR LF.
  void InfoLine(std::string_view text, std::string& toComputer);

  Telephone& phone_;
  bool echo_ = true, quiet_ = false, verbose_ = true, dataMode_ = false;
  int x_ = 4, ampC_ = 1, ampD_ = 2;
  std::array<int, 28> sreg_{};
  // Command line scanner: 0 waiting for A, 1 got A, 2 collecting after AT.
  int scan_ = 0;
  std::string line_, lastLine_;
  bool overflow_ = false;
  std::string connectText_ = "2400";
};

// Numeric result code for a connect at `text`'s leading speed.
int ConnectCode(std::string_view text);

}  // namespace platform
