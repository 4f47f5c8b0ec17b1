// ModemLine: a Hayes-compatible modem of our own whose telephone line is a TCP
// listener. A connection that arrives rings (the ring indicator follows a cadence,
// on then off, and RING goes to the computer); answering takes it and reports
// "CONNECT " + the connect text; carrier is on while the connection lives; DTR
// dropped ends it. While the modem is off-hook or in a call, a further connection
// gets one line saying the board is busy and is closed; while DTR is off (the board
// hangs up, or starts again) a connection waits, ringing, until the board is back;
// one nobody answers is told so and closed. The connection speaks telnet unless the
// port is raw.
//
// Taking connections and turning callers away is the switchboard's, on its own
// thread; everything else the modem does whenever the board touches the line (every
// read, status test or wait), as a UART's status is read by polling.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/buffered_line.h"
#include "core/platform/hayes_modem.h"
#include "core/platform/host_def.h"
#include "core/platform/line.h"
#include "core/platform/switchboard.h"

namespace platform {

class Clock;
class StateReader;
class TelnetCodec;

struct ModemTimings {
  double ringOn = 2.0;       // seconds the ring indicator is on in each ring
  double ringOff = 4.0;      // and off between rings
  double unanswered = 30.0;  // a waiting connection is closed after this
  double writeStall = 60.0;  // a caller that takes nothing this long is gone

  // The ring cadence made `factor` of its length (HOST.DEF's TEST PAUSE SCALE); how long
  // a caller waits unanswered and may stall stays.
  ModemTimings RingScaled(double factor) const {
    ModemTimings t = *this;
    t.ringOn *= factor;
    t.ringOff *= factor;
    return t;
  }
};

// How long an answered telnet caller is given to tell its terminal type.
inline constexpr int kTerminalTypeWaitMs = 1500;

inline constexpr std::string_view kBusyText =
    "The board is busy with another caller. Please call again later.\r\n";
inline constexpr std::string_view kNoAnswerText =
    "The board did not answer. Please call again later.\r\n";

class ModemLine : public BufferedLine, private Telephone {
 public:
  // Listens on backend.host:backend.port (port 0: a port of the system's choosing). Throws
  // core::BoardError when the address cannot be had.
  ModemLine(const PortBackend& backend, Clock& clock, ModemTimings timings = {});
  // Takes over the descriptors and state that SaveState (or SaveForRestart) wrote in
  // the program before. A listener that is not one, or no longer on the port
  // HOST.DEF names, is closed and the port listened on afresh.
  ModemLine(const PortBackend& backend, Clock& clock, const StateReader& saved, ModemTimings timings = {});
  ~ModemLine() override;
  ModemLine(const ModemLine&) = delete;
  ModemLine& operator=(const ModemLine&) = delete;

  void Write(std::string_view bytes) override;
  bool Carrier() override;
  bool Ring() override;
  void SetDtr(bool on) override;
  void SetRts(bool on) override { rts_ = on; }
  void SetSpeed(long bitsPerSecond) override { speed_ = bitsPerSecond; }
  bool Wait(double seconds) override;
  bool WaitAlso(int otherFd, double seconds) override;
  std::string SaveState() override;
  std::string SaveForRestart() override;
  int DataDescriptor() override { return callFd_.get(); }
  bool SpeaksTelnet() override { return !backend_.raw; }
  TelnetCodec* Telnet() override { return backend_.raw ? nullptr : telnet_.get(); }

  int listeningPort() const;
  const HayesModem& modem() const { return hayes_; }

 private:
  // Telephone
  bool Answer() override;
  void SetOffHook(bool offHook) override;
  bool InCall() override { return bool(callFd_); }

  void AwaitTerminalType();
  void Listen();
  void Adopt(UniqueFd listenFd, std::vector<Switchboard::Held> held);
  void Release();
  void Pump() override { Service(false); }
  int SendDescriptor() override { return callFd_.get(); }
  void Service(bool now);
  void TakeRing();
  void UpdateSwitchboard();
  void WatchRinging();
  void ReadCall();
  void SendToCall(std::string_view bytes);
  void EndCall();
  void StopRinging(std::string_view text);
  double Elapsed(double since);
  double RingPhase();

  PortBackend backend_;
  Clock& clock_;
  ModemTimings timings_;
  HayesModem hayes_;
  std::unique_ptr<TelnetCodec> telnet_;
  std::unique_ptr<Switchboard> switchboard_;
  // The listener and waiting callers between a SaveState and the exec (or, should the
  // exec fail, until the switchboard takes them again).
  UniqueFd releasedFd_;
  std::vector<Switchboard::Held> released_;
  UniqueFd ringFd_;
  UniqueFd callFd_;
  double ringSince_ = 0;
  int ringsReported_ = 0;
  bool dtr_ = false, rts_ = false, offHook_ = false;
  long speed_ = 2400;
  std::chrono::steady_clock::time_point lastPump_{};
};

}  // namespace platform
