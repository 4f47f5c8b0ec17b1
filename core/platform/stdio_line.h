// StdioLine: a caller already connected on standard input and output (a front end,
// inetd or socat started the board). Carrier is on while the connection is open;
// DTR dropped closes it. Optionally the connection speaks telnet.
#pragma once

#include <memory>
#include <string>

#include "core/platform/buffered_line.h"
#include "core/platform/host_def.h"

namespace platform {

class StateReader;
class TelnetCodec;

class StdioLine : public BufferedLine {
 public:
  StdioLine(const PortBackend& backend, int inFd = 0, int outFd = 1);
  StdioLine(const PortBackend& backend, const StateReader& saved);
  ~StdioLine() override;

  void Write(std::string_view bytes) override;
  bool Carrier() override;
  bool Ring() override { return false; }
  void SetDtr(bool on) override;
  void SetRts(bool) override {}
  void SetSpeed(long) override {}
  bool Wait(double seconds) override;
  bool WaitAlso(int otherFd, double seconds) override;
  std::string SaveState() override;
  int DataDescriptor() override { return open_ ? inFd_ : -1; }
  bool SpeaksTelnet() override { return backend_.telnet; }
  int OutputDescriptor() override { return open_ ? outFd_ : -1; }
  TelnetCodec* Telnet() override { return backend_.telnet ? telnet_.get() : nullptr; }

 private:
  void Pump() override;
  int SendDescriptor() override { return open_ ? outFd_ : -1; }
  void Hangup();

  PortBackend backend_;
  int inFd_, outFd_;
  bool open_ = true;
  bool dtr_ = true;
  std::unique_ptr<TelnetCodec> telnet_;
};

}  // namespace platform
