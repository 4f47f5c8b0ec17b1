#include "core/platform/modem_line.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/base/board_error.h"
#include "core/platform/clock.h"
#include "core/platform/line_io.h"
#include "core/platform/line_state.h"
#include "core/platform/tcp_listen.h"
#include "core/platform/telnet_codec.h"

namespace platform {
namespace {

// A descriptor the program before left open for us (none when it is not open).
UniqueFd AdoptFd(long long fd) {
  if (fd < 0 || fd > INT32_MAX || !DescriptorOpen(static_cast<int>(fd))) return UniqueFd();
  SetCloseOnExec(static_cast<int>(fd), true);
  return UniqueFd(static_cast<int>(fd));
}

// True when `fd` is a listening TCP socket on `port` (any port when 0).
bool ListensOn(int fd, int port) {
  int listening = 0;
  socklen_t len = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) return false;
  return port == 0 || LocalPort(fd) == port;
}

// Waiting callers as "fd:seconds-waited" items, comma-separated.
std::string HeldText(const std::vector<Switchboard::Held>& held) {
  std::string text;
  auto now = std::chrono::steady_clock::now();
  for (const Switchboard::Held& h : held) {
    if (!text.empty()) text += ',';
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d:%.3f", h.fd.get(), std::chrono::duration<double>(now - h.since).count());
    text += buf;
  }
  return text;
}

std::vector<Switchboard::Held> ParseHeld(std::string_view text) {
  std::vector<Switchboard::Held> held;
  auto now = std::chrono::steady_clock::now();
  while (!text.empty() && held.size() < kMostHeld) {
    size_t comma = text.find(',');
    std::string item(text.substr(0, comma));
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    long long fd = -1;
    double waited = 0;
    if (std::sscanf(item.c_str(), "%lld:%lf", &fd, &waited) != 2) continue;
    UniqueFd taken = AdoptFd(fd);
    int type = 0;
    socklen_t len = sizeof type;
    if (!taken || getsockopt(taken.get(), SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) continue;
    if (!(waited >= 0 && waited < 86400)) waited = 0;
    held.push_back({std::move(taken), now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(waited))});
  }
  return held;
}

}  // namespace

ModemLine::ModemLine(const PortBackend& backend, Clock& clock, ModemTimings timings)
    : BufferedLine(timings.writeStall),
      backend_(backend), clock_(clock), timings_(timings), hayes_(*this) {
  Listen();
}

ModemLine::ModemLine(const PortBackend& backend, Clock& clock, const StateReader& saved, ModemTimings timings)
    : BufferedLine(timings.writeStall),
      backend_(backend), clock_(clock), timings_(timings), hayes_(*this) {
  UniqueFd listenFd = AdoptFd(saved.Number("listen", -1));
  ringFd_ = AdoptFd(saved.Number("ring", -1));
  callFd_ = AdoptFd(saved.Number("call", -1));
  ringSince_ = clock_.Timer() - saved.Real("ringElapsed");
  ringsReported_ = static_cast<int>(saved.Number("rings"));
  dtr_ = saved.Flag("dtr");
  rts_ = saved.Flag("rts");
  offHook_ = saved.Flag("offHook");
  speed_ = static_cast<long>(saved.Number("speed", 2400));
  RestoreBuffers(saved);
  hayes_.Restore(saved);
  if (callFd_) {
    telnet_ = std::make_unique<TelnetCodec>(backend_.raw);
    telnet_->Restore(saved, "telnet.");
  }
  std::vector<Switchboard::Held> held = ParseHeld(saved.Text("held"));
  const bool usable =
      backend_.nodeSocket >= 0 ? listenFd.get() == backend_.nodeSocket : ListensOn(listenFd.get(), backend_.port);
  if (listenFd && usable) {
    Adopt(std::move(listenFd), std::move(held));
  } else {
    listenFd.reset();
    held.clear();
    Listen();
  }
  UpdateSwitchboard();
}

ModemLine::~ModemLine() = default;

void ModemLine::Listen() {
  if (backend_.nodeSocket >= 0) {
    // A node's callers come from the node manager.
    if (!DescriptorOpen(backend_.nodeSocket))
      throw core::BoardError(core::kDeviceUnavailable, "the node's hand-off socket is not open");
    SetCloseOnExec(backend_.nodeSocket, true);
    Adopt(UniqueFd(backend_.nodeSocket), {});
    return;
  }
  Listening l = ListenTcp(backend_.host, backend_.port, kListenBacklog, true);
  if (l.unresolved) throw core::BoardError(core::kDeviceUnavailable, "modem address " + backend_.host + ": " + l.reason);
  if (!l.fd) {
    throw core::BoardError(core::kDeviceUnavailable,
                           "modem " + backend_.host + ":" + std::to_string(backend_.port) + ": " + l.reason);
  }
  Adopt(std::move(l.fd), {});
}

void ModemLine::Adopt(UniqueFd listenFd, std::vector<Switchboard::Held> held) {
  switchboard_ = std::make_unique<Switchboard>(listenFd.release(), kBusyText, kNoAnswerText, timings_.unanswered, std::move(held));
}

// Takes the listener and the waiting callers back from the switchboard, for an exec.
void ModemLine::Release() {
  if (!switchboard_) return;
  releasedFd_ = switchboard_->Release(released_);
  switchboard_.reset();
}

int ModemLine::listeningPort() const { return LocalPort(switchboard_ ? switchboard_->listenFd() : releasedFd_.get()); }

double ModemLine::Elapsed(double since) {
  double d = clock_.Timer() - since;
  if (d < 0) d += 86400;  // across midnight
  return d;
}

// Seconds into the current ring cycle.
double ModemLine::RingPhase() {
  return std::fmod(Elapsed(ringSince_), timings_.ringOn + timings_.ringOff);
}

void ModemLine::StopRinging(std::string_view text) {
  if (!ringFd_) return;
  if (text.empty()) {
    ringFd_.reset();
  } else {
    Switchboard::Refuse(std::move(ringFd_), text);
  }
  hayes_.RingStopped();
}

// A waiting caller rings once the modem can answer: DTR up (or ignored), on-hook,
// no call and no other ring.
void ModemLine::TakeRing() {
  if (!switchboard_) return;
  switchboard_->ClearNotice();
  if (ringFd_ || callFd_ || offHook_ || (!dtr_ && !hayes_.dtrIgnored())) return;
  if (auto held = switchboard_->Take()) {
    ringFd_ = std::move(held->fd);
    // A caller's keys and their echo go one or two bytes at a time: none of them may
    // wait for the acknowledgement of the one before.
    const int on = 1;
    setsockopt(ringFd_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ringSince_ = clock_.Timer();
    ringsReported_ = 0;
  }
}

void ModemLine::UpdateSwitchboard() {
  if (!switchboard_) return;
  switchboard_->SetBusy(callFd_ || offHook_);
  switchboard_->SetRinging(ringFd_ || (!dtr_ && !hayes_.dtrIgnored()));
}

void ModemLine::WatchRinging() {
  if (!ringFd_) return;
  if (PeerGone(ringFd_.get())) {
    StopRinging({});
    return;
  }
  double elapsed = Elapsed(ringSince_);
  if (elapsed >= timings_.unanswered) {
    StopRinging(kNoAnswerText);
    return;
  }
  int cycle = static_cast<int>(elapsed / (timings_.ringOn + timings_.ringOff));
  while (ringsReported_ <= cycle && ringFd_ && !callFd_) {
    ++ringsReported_;
    hayes_.Ringing(input_);  // may answer by itself (S0)
  }
}

void ModemLine::ReadCall() {
  if (!callFd_) return;
  // In command state during a call the caller's bytes wait in TCP; what is queued for
  // the caller goes on going out.
  bool ended = SendTo(callFd_.get()) == Flow::kEnded;
  if (!ended) {
    ended = hayes_.dataMode() ? ReceiveFrom(callFd_.get(), telnet_.get()) == Flow::kEnded : PeerGone(callFd_.get());
  }
  if (!ended) ended = SendTo(callFd_.get()) == Flow::kEnded;  // the telnet layer's answers
  if (!ended) return;
  EndCall();
  hayes_.CarrierLost(input_);
}

void ModemLine::Service(bool now) {
  // The board tests carrier and ring before every line it sends; looking at the
  // sockets once a millisecond is as fresh as any caller can tell.
  auto t = std::chrono::steady_clock::now();
  if (!now && t - lastPump_ < std::chrono::milliseconds(1)) return;
  lastPump_ = t;
  if (!switchboard_ && releasedFd_) {
    // Handed out for an exec that did not happen: take them back.
    for (int fd : {releasedFd_.get(), ringFd_.get(), callFd_.get()}) {
      if (fd >= 0) SetCloseOnExec(fd, true);
    }
    for (const Switchboard::Held& h : released_) SetCloseOnExec(h.fd.get(), true);
    Adopt(std::move(releasedFd_), std::move(released_));
    released_.clear();
  }
  TakeRing();
  WatchRinging();
  ReadCall();
  UpdateSwitchboard();
}

void ModemLine::EndCall() {
  // On a node the manager holds the connection too (to tell the caller should the
  // node die): the hang-up must reach the caller all the same.
  if (callFd_ && backend_.nodeSocket >= 0) shutdown(callFd_.get(), SHUT_RDWR);
  callFd_.reset();
  telnet_.reset();
  DropOutput();
  UpdateSwitchboard();
}

bool ModemLine::Answer() {
  if (!ringFd_ || callFd_) return false;
  callFd_ = std::move(ringFd_);
  hayes_.RingStopped();
  UpdateSwitchboard();
  hayes_.SetConnectText(backend_.connectText.empty() ? std::to_string(speed_) : backend_.connectText);
  telnet_ = std::make_unique<TelnetCodec>(backend_.raw);
  std::string wire;
  telnet_->Negotiate(wire);
  Queue(wire, nullptr);
  if (SendTo(callFd_.get()) == Flow::kEnded) {
    EndCall();
    return false;
  }
  AwaitTerminalType();
  return true;
}

void ModemLine::AwaitTerminalType() {
  // The first text the caller sees (the welcome) must already be in the terminal's
  // character set: a telnet client tells its type within a round trip or two. One
  // that says nothing (a plain TCP caller) is waited for a moment only.
  if (backend_.raw) return;
  const std::string before = std::move(input_);
  input_.clear();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTerminalTypeWaitMs);
  while (!telnet_->terminalAnswered() && callFd_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{callFd_.get(), POLLIN, 0};
    if (poll(&p, 1, int(left.count())) < 0 && errno != EINTR) break;
    if (ReceiveFrom(callFd_.get(), telnet_.get()) == Flow::kEnded || SendTo(callFd_.get()) == Flow::kEnded) break;
  }
  // What the caller typed meanwhile comes after the modem's own replies, as it would.
  input_ = before + input_;
}

void ModemLine::SetOffHook(bool offHook) {
  offHook_ = offHook;
  if (offHook) {
    StopRinging(kBusyText);
  } else {
    EndCall();
  }
  UpdateSwitchboard();
}

void ModemLine::SendToCall(std::string_view bytes) {
  if (!callFd_ || bytes.empty()) return;
  Queue(bytes, telnet_.get());
  if (SendTo(callFd_.get()) == Flow::kEnded) {
    EndCall();
    hayes_.CarrierLost(input_);
  }
}

void ModemLine::Write(std::string_view bytes) {
  // With DTR off the modem does not listen to the computer.
  if (!dtr_ && !hayes_.dtrIgnored()) return;
  if (hayes_.dataMode()) {
    if (callFd_) {
      SendToCall(bytes);
    }
    return;
  }
  hayes_.Command(bytes, input_);
}

bool ModemLine::Carrier() {
  Pump();
  return hayes_.carrierForcedOn() || callFd_;
}

bool ModemLine::Ring() {
  Pump();
  return ringFd_ && RingPhase() < timings_.ringOn;
}

void ModemLine::SetDtr(bool on) {
  bool was = dtr_;
  dtr_ = on;
  // The board's last words (a goodbye) reach a caller who reads before the line drops.
  if (was && !on && callFd_) Flush(kHangUpFlushSeconds);
  if (was && !on && hayes_.DtrDropped()) {
    EndCall();
    offHook_ = false;
  }
  UpdateSwitchboard();
}

bool ModemLine::Wait(double seconds) { return WaitAlso(-1, seconds); }

bool ModemLine::WaitAlso(int otherFd, double seconds) {
  Service(true);
  if (!input_.empty()) return true;
  double timeout = std::max(0.0, seconds);
  pollfd fds[4];
  nfds_t n = 0;
  if (otherFd >= 0) fds[n++] = {otherFd, POLLIN, 0};
  if (switchboard_) fds[n++] = {switchboard_->notifyFd(), POLLIN, 0};
  if (ringFd_) {
    fds[n++] = {ringFd_.get(), POLLRDHUP, 0};
    // Wake for the next edge of the ring indicator and for the unanswered limit.
    double phase = RingPhase();
    double edge = phase < timings_.ringOn ? timings_.ringOn - phase : timings_.ringOn + timings_.ringOff - phase;
    timeout = std::min({timeout, edge + 0.005, timings_.unanswered - Elapsed(ringSince_) + 0.005});
  }
  if (callFd_) {
    short events = static_cast<short>((hayes_.dataMode() ? POLLIN | POLLRDHUP : POLLRDHUP) | SendEvents());
    fds[n++] = {callFd_.get(), events, 0};
  }
  int ms = static_cast<int>(std::ceil(std::max(0.0, timeout) * 1000));
  if (poll(fds, n, ms) < 0 && errno != EINTR) return false;
  Service(true);
  return !input_.empty() || Readable(otherFd);
}

std::string ModemLine::SaveState() {
  Release();
  for (int fd : {releasedFd_.get(), ringFd_.get(), callFd_.get()}) {
    if (fd >= 0) SetCloseOnExec(fd, false);
  }
  for (const Switchboard::Held& h : released_) SetCloseOnExec(h.fd.get(), false);
  StateWriter w;
  w.Add("listen", static_cast<long long>(releasedFd_.get()));
  w.Add("held", HeldText(released_));
  w.Add("ring", static_cast<long long>(ringFd_.get()));
  w.Add("call", static_cast<long long>(callFd_.get()));
  w.Add("ringElapsed", ringFd_ ? Elapsed(ringSince_) : 0.0);
  w.Add("rings", ringsReported_);
  w.Add("dtr", dtr_);
  w.Add("rts", rts_);
  w.Add("offHook", offHook_);
  w.Add("speed", static_cast<long long>(speed_));
  SaveBuffers(w);
  hayes_.Save(w);
  if (telnet_) telnet_->Save(w, "telnet.");
  return w.text();
}

std::string ModemLine::SaveForRestart() {
  // The entry program starts with the modem reset and no call: only the listener and
  // the callers waiting cross, a ringing one first in the queue again.
  Release();
  if (!releasedFd_) return {};
  if (ringFd_) {
    released_.insert(released_.begin(), {std::move(ringFd_), std::chrono::steady_clock::now()});
  }
  SetCloseOnExec(releasedFd_.get(), false);
  for (const Switchboard::Held& h : released_) SetCloseOnExec(h.fd.get(), false);
  StateWriter w;
  w.Add("listen", static_cast<long long>(releasedFd_.get()));
  w.Add("held", HeldText(released_));
  return w.text();
}

}  // namespace platform
