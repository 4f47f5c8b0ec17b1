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
#include "core/platform/telnet_codec.h"

namespace platform {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int AdoptFd(long long fd) {
  if (fd < 0 || fd > INT32_MAX || !DescriptorOpen(static_cast<int>(fd))) return -1;
  SetCloseOnExec(static_cast<int>(fd), true);
  return static_cast<int>(fd);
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
    std::snprintf(buf, sizeof buf, "%d:%.3f", h.fd, std::chrono::duration<double>(now - h.since).count());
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
    int taken = AdoptFd(fd);
    int type = 0;
    socklen_t len = sizeof type;
    if (taken < 0 || getsockopt(taken, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) continue;
    if (!(waited >= 0 && waited < 86400)) waited = 0;
    held.push_back({taken, now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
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
  int listenFd = AdoptFd(saved.Number("listen", -1));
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
  if (callFd_ >= 0) {
    telnet_ = std::make_unique<TelnetCodec>(backend_.raw);
    telnet_->Restore(saved, "telnet.");
  }
  std::vector<Switchboard::Held> held = ParseHeld(saved.Text("held"));
  const bool usable = backend_.nodeSocket >= 0 ? listenFd == backend_.nodeSocket : ListensOn(listenFd, backend_.port);
  if (listenFd >= 0 && usable) {
    Adopt(listenFd, std::move(held));
  } else {
    if (listenFd >= 0) close(listenFd);
    for (const Switchboard::Held& h : held) close(h.fd);
    Listen();
  }
  UpdateSwitchboard();
}

ModemLine::~ModemLine() {
  CloseFd(callFd_);
  CloseFd(ringFd_);
  CloseFd(releasedFd_);
  for (const Switchboard::Held& h : released_) close(h.fd);
}

void ModemLine::Listen() {
  if (backend_.nodeSocket >= 0) {
    // A node's callers come from the node manager.
    if (!DescriptorOpen(backend_.nodeSocket))
      throw core::BoardError(core::kDeviceUnavailable, "the node's hand-off socket is not open");
    SetCloseOnExec(backend_.nodeSocket, true);
    Adopt(backend_.nodeSocket, {});
    return;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  std::string portText = std::to_string(backend_.port);
  int rc = getaddrinfo(backend_.host.c_str(), portText.c_str(), &hints, &found);
  if (rc != 0 || !found) {
    throw core::BoardError(core::kDeviceUnavailable, "modem address " + backend_.host + ": " + gai_strerror(rc));
  }
  int err = 0;
  int listenFd = -1;
  for (addrinfo* a = found; a && listenFd < 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, kListenBacklog) == 0) {
      listenFd = fd;
    } else {
      err = errno;
      close(fd);
    }
  }
  freeaddrinfo(found);
  if (listenFd < 0) {
    throw core::BoardError(core::kDeviceUnavailable, "modem " + backend_.host + ":" + portText + ": " + std::strerror(err));
  }
  Adopt(listenFd, {});
}

void ModemLine::Adopt(int listenFd, std::vector<Switchboard::Held> held) {
  switchboard_ = std::make_unique<Switchboard>(listenFd, kBusyText, kNoAnswerText, timings_.unanswered, std::move(held));
}

// Takes the listener and the waiting callers back from the switchboard, for an exec.
void ModemLine::Release() {
  if (!switchboard_) return;
  releasedFd_ = switchboard_->Release(released_);
  switchboard_.reset();
}

int ModemLine::listeningPort() const { return LocalPort(switchboard_ ? switchboard_->listenFd() : releasedFd_); }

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
  if (ringFd_ < 0) return;
  if (text.empty()) {
    close(ringFd_);
  } else {
    Switchboard::Refuse(ringFd_, text);
  }
  ringFd_ = -1;
  hayes_.RingStopped();
}

// A waiting caller rings once the modem can answer: DTR up (or ignored), on-hook,
// no call and no other ring.
void ModemLine::TakeRing() {
  if (!switchboard_) return;
  switchboard_->ClearNotice();
  if (ringFd_ >= 0 || callFd_ >= 0 || offHook_ || (!dtr_ && !hayes_.dtrIgnored())) return;
  if (auto held = switchboard_->Take()) {
    ringFd_ = held->fd;
    // A caller's keys and their echo go one or two bytes at a time: none of them may
    // wait for the acknowledgement of the one before.
    const int on = 1;
    setsockopt(ringFd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ringSince_ = clock_.Timer();
    ringsReported_ = 0;
  }
}

void ModemLine::UpdateSwitchboard() {
  if (!switchboard_) return;
  switchboard_->SetBusy(callFd_ >= 0 || offHook_);
  switchboard_->SetRinging(ringFd_ >= 0 || (!dtr_ && !hayes_.dtrIgnored()));
}

void ModemLine::WatchRinging() {
  if (ringFd_ < 0) return;
  if (PeerGone(ringFd_)) {
    StopRinging({});
    return;
  }
  double elapsed = Elapsed(ringSince_);
  if (elapsed >= timings_.unanswered) {
    StopRinging(kNoAnswerText);
    return;
  }
  int cycle = static_cast<int>(elapsed / (timings_.ringOn + timings_.ringOff));
  while (ringsReported_ <= cycle && ringFd_ >= 0 && callFd_ < 0) {
    ++ringsReported_;
    hayes_.Ringing(input_);  // may answer by itself (S0)
  }
}

void ModemLine::ReadCall() {
  if (callFd_ < 0) return;
  // In command state during a call the caller's bytes wait in TCP; what is queued for
  // the caller goes on going out.
  bool ended = SendTo(callFd_) == Flow::kEnded;
  if (!ended) {
    ended = hayes_.dataMode() ? ReceiveFrom(callFd_, telnet_.get()) == Flow::kEnded : PeerGone(callFd_);
  }
  if (!ended) ended = SendTo(callFd_) == Flow::kEnded;  // the telnet layer's answers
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
  if (!switchboard_ && releasedFd_ >= 0) {
    // Handed out for an exec that did not happen: take them back.
    for (int fd : {releasedFd_, ringFd_, callFd_}) {
      if (fd >= 0) SetCloseOnExec(fd, true);
    }
    for (const Switchboard::Held& h : released_) SetCloseOnExec(h.fd, true);
    Adopt(releasedFd_, std::move(released_));
    releasedFd_ = -1;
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
  if (callFd_ >= 0 && backend_.nodeSocket >= 0) shutdown(callFd_, SHUT_RDWR);
  CloseFd(callFd_);
  telnet_.reset();
  DropOutput();
  UpdateSwitchboard();
}

bool ModemLine::Answer() {
  if (ringFd_ < 0 || callFd_ >= 0) return false;
  callFd_ = ringFd_;
  ringFd_ = -1;
  hayes_.RingStopped();
  UpdateSwitchboard();
  hayes_.SetConnectText(backend_.connectText.empty() ? std::to_string(speed_) : backend_.connectText);
  telnet_ = std::make_unique<TelnetCodec>(backend_.raw);
  std::string wire;
  telnet_->Negotiate(wire);
  Queue(wire, nullptr);
  if (SendTo(callFd_) == Flow::kEnded) {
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
  while (!telnet_->terminalAnswered() && callFd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{callFd_, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) < 0 && errno != EINTR) break;
    if (ReceiveFrom(callFd_, telnet_.get()) == Flow::kEnded || SendTo(callFd_) == Flow::kEnded) break;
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
  if (callFd_ < 0 || bytes.empty()) return;
  Queue(bytes, telnet_.get());
  if (SendTo(callFd_) == Flow::kEnded) {
    EndCall();
    hayes_.CarrierLost(input_);
  }
}

void ModemLine::Write(std::string_view bytes) {
  // With DTR off the modem does not listen to the computer.
  if (!dtr_ && !hayes_.dtrIgnored()) return;
  if (hayes_.dataMode()) {
    if (callFd_ >= 0) {
      SendToCall(bytes);
    }
    return;
  }
  hayes_.Command(bytes, input_);
}

bool ModemLine::Carrier() {
  Pump();
  return hayes_.carrierForcedOn() || callFd_ >= 0;
}

bool ModemLine::Ring() {
  Pump();
  return ringFd_ >= 0 && RingPhase() < timings_.ringOn;
}

void ModemLine::SetDtr(bool on) {
  bool was = dtr_;
  dtr_ = on;
  // The board's last words (a goodbye) reach a caller who reads before the line drops.
  if (was && !on && callFd_ >= 0) Flush(kHangUpFlushSeconds);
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
  if (ringFd_ >= 0) {
    fds[n++] = {ringFd_, POLLRDHUP, 0};
    // Wake for the next edge of the ring indicator and for the unanswered limit.
    double phase = RingPhase();
    double edge = phase < timings_.ringOn ? timings_.ringOn - phase : timings_.ringOn + timings_.ringOff - phase;
    timeout = std::min({timeout, edge + 0.005, timings_.unanswered - Elapsed(ringSince_) + 0.005});
  }
  if (callFd_ >= 0) {
    short events = static_cast<short>((hayes_.dataMode() ? POLLIN | POLLRDHUP : POLLRDHUP) | SendEvents());
    fds[n++] = {callFd_, events, 0};
  }
  int ms = static_cast<int>(std::ceil(std::max(0.0, timeout) * 1000));
  if (poll(fds, n, ms) < 0 && errno != EINTR) return false;
  Service(true);
  return !input_.empty() || Readable(otherFd);
}

std::string ModemLine::SaveState() {
  Release();
  for (int fd : {releasedFd_, ringFd_, callFd_}) {
    if (fd >= 0) SetCloseOnExec(fd, false);
  }
  for (const Switchboard::Held& h : released_) SetCloseOnExec(h.fd, false);
  StateWriter w;
  w.Add("listen", static_cast<long long>(releasedFd_));
  w.Add("held", HeldText(released_));
  w.Add("ring", static_cast<long long>(ringFd_));
  w.Add("call", static_cast<long long>(callFd_));
  w.Add("ringElapsed", ringFd_ >= 0 ? Elapsed(ringSince_) : 0.0);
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
  if (releasedFd_ < 0) return {};
  if (ringFd_ >= 0) {
    released_.insert(released_.begin(), {ringFd_, std::chrono::steady_clock::now()});
    ringFd_ = -1;
  }
  SetCloseOnExec(releasedFd_, false);
  for (const Switchboard::Held& h : released_) SetCloseOnExec(h.fd, false);
  StateWriter w;
  w.Add("listen", static_cast<long long>(releasedFd_));
  w.Add("held", HeldText(released_));
  return w.text();
}

}  // namespace platform
