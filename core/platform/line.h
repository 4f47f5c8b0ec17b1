// Line: what stands behind a COM port on this machine (an emulated modem on a TCP
// listener, a real serial device, or a connection on standard input and output).
// The board believes it talks to a Hayes modem on a UART; a Line makes that true.
//
// Before CONNECT the board's writes go to the modem's command interpreter and its
// replies come back through Read; once connected everything written reaches the
// caller. Only DTR dropped hangs up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class TelnetCodec;

class Line {
 public:
  virtual ~Line() = default;

  // Bytes to the modem (command mode) or the caller (data mode). Never waits on a
  // slow caller: what the caller has not taken yet is queued (Pending).
  virtual void Write(std::string_view bytes) = 0;
  // Bytes written and not yet taken by the caller.
  virtual size_t Pending() { return 0; }
  // Bytes written that have not reached the caller yet: those queued here and those
  // the system still holds for the connection. What a caller could still stop.
  virtual size_t Unread() { return Pending(); }
  // Sleeps until the caller can take more of what is pending, the line's status may
  // have changed, `otherFd` (ignored when negative) is readable, or `seconds` pass;
  // sends what it can meanwhile.
  virtual void WaitToSend(int /*otherFd*/, double /*seconds*/) {}
  // Sends what is pending, waiting up to `seconds`; true when all of it went (before
  // a program is given the line's descriptor).
  virtual bool Flush(double /*seconds*/) { return true; }
  // Appends to `into` what has arrived (modem replies, or the caller's keys) without
  // waiting; returns how many bytes were appended.
  virtual size_t Read(std::string& into) = 0;
  // Bytes waiting to be read (BASIC's LOC on a COM channel).
  virtual size_t Available() = 0;

  // Modem status: carrier detect and ring indicator as the UART's MSR shows them.
  virtual bool Carrier() = 0;
  virtual bool Ring() = 0;
  // Modem control: DTR and RTS as the UART's MCR drives them.
  virtual void SetDtr(bool on) = 0;
  virtual void SetRts(bool on) = 0;
  // The speed the UART's divisor was set to (bits per second).
  virtual void SetSpeed(long bitsPerSecond) = 0;

  // Waits until something can be read, the modem status may have changed, or
  // `seconds` have passed; never spins. Returns true when there may be input.
  virtual bool Wait(double seconds) = 0;
  // Wait that also wakes when `otherFd` (the local keyboard, say) is readable, so
  // one sleep serves both. True when either may have input.
  virtual bool WaitAlso(int otherFd, double seconds);

  // The descriptors and state the next program needs to carry on the line after a
  // hand-over (modem state, telnet options, bytes read but not yet taken).
  virtual std::string SaveState() = 0;
  // What of the line crosses a fresh start of the entry program, which keeps no call:
  // the emulated modem's listener and the callers waiting on it, so that nobody who
  // rings meanwhile is turned away. Empty for lines with nothing to keep.
  virtual std::string SaveForRestart() { return {}; }

  // The descriptor the caller's bytes travel on, for running a program with the
  // caller's line as its standard input and output; -1 while there is no call.
  virtual int DataDescriptor() { return -1; }
  // True when bytes on DataDescriptor() are telnet (a relay must escape them).
  virtual bool SpeaksTelnet() { return false; }
  // Where bytes to the caller go when that is not DataDescriptor() (a front end's
  // standard output).
  virtual int OutputDescriptor() { return DataDescriptor(); }
  // The telnet state of the connection, for a relay that must speak it on the
  // line's own terms (options in force); nullptr when the line is not telnet.
  virtual TelnetCodec* Telnet() { return nullptr; }
};

}  // namespace platform
