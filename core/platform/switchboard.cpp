#include "core/platform/switchboard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

#include "core/platform/line_io.h"
#include "core/platform/node.h"

namespace platform {
namespace {

void Signal(int fd) {
  uint64_t one = 1;
  (void)!write(fd, &one, sizeof one);
}

void Drain(int fd) {
  uint64_t n;
  while (read(fd, &n, sizeof n) > 0) {
  }
}

}  // namespace

Switchboard::Switchboard(int listenFd, std::string_view busyText, std::string_view noAnswerText,
                         double unansweredSeconds, std::vector<Held> held)
    : listenFd_(listenFd),
      busyText_(busyText),
      noAnswerText_(noAnswerText),
      unanswered_(unansweredSeconds),
      held_(std::move(held)) {
  wakeFd_.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  notifyFd_.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  SetNonBlocking(listenFd_.get());
  int listening = 0, domain = 0;
  socklen_t len = sizeof listening;
  getsockopt(listenFd_.get(), SOL_SOCKET, SO_ACCEPTCONN, &listening, &len);
  len = sizeof domain;
  getsockopt(listenFd_.get(), SOL_SOCKET, SO_DOMAIN, &domain, &len);
  handOff_ = !listening && domain == AF_UNIX;
  if (!held_.empty()) Signal(notifyFd_.get());
  // Nothing is reported yet: the modem says what it is first (a program started in
  // the middle of a call must not look free for a moment).
  thread_ = std::thread([this] { Run(); });
}

Switchboard::~Switchboard() {
  std::vector<Held> held;
  Release(held);  // the listener closes here
  for (Held& h : held) Refuse(std::move(h.fd), noAnswerText_);
}

UniqueFd Switchboard::Release(std::vector<Held>& held) {
  if (thread_.joinable()) {
    stop_ = true;
    Signal(wakeFd_.get());
    thread_.join();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  held.insert(held.end(), std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()));
  held_.clear();
  return std::move(listenFd_);
}

void Switchboard::SetBusy(bool busy) {
  if (busy_.exchange(busy) != busy && busy) Signal(wakeFd_.get());
  if (handOff_) {
    std::lock_guard<std::mutex> lock(mutex_);
    told_ = true;
    Report();
  }
}

void Switchboard::SetRinging(bool ringing) {
  ringing_ = ringing;
  if (!handOff_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  told_ = true;
  Report();
}

void Switchboard::Report() {
  if (!handOff_ || !told_ || managerGone_ || !listenFd_) return;
  const char now = busy_ || ringing_ || !held_.empty() ? kNodeBusy : kNodeFree;
  if (now == reported_) return;
  reported_ = now;
  send(listenFd_.get(), &now, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::optional<Switchboard::Held> Switchboard::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (held_.empty()) return std::nullopt;
  Held h = std::move(held_.front());
  held_.erase(held_.begin());
  // The modem rings with it before it reports anything: the node stays busy.
  if (handOff_) ringing_ = true;
  return h;
}

void Switchboard::ClearNotice() { Drain(notifyFd_.get()); }

void Switchboard::Notify() { Signal(notifyFd_.get()); }

void Switchboard::HoldOrRefuse(UniqueFd fd) {
  if (busy_ || held_.size() >= kMostHeld) {
    Refuse(std::move(fd), busyText_);
  } else {
    held_.push_back({std::move(fd), std::chrono::steady_clock::now()});
    Notify();
  }
}

void Switchboard::Refuse(UniqueFd caller, std::string_view text) {
  const int fd = caller.get();
  // One line, the end of our side, and what the caller had sent read away, so that
  // the close does not reset the connection before the caller has read the line.
  send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(fd, SHUT_WR);
  char buf[512];
  for (int i = 0; i < 64 && recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0; ++i) {
  }
}

void Switchboard::Accept() {
  for (int i = 0; i < 256; ++i) {
    UniqueFd fd(accept4(listenFd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) break;
    std::lock_guard<std::mutex> lock(mutex_);
    HoldOrRefuse(std::move(fd));
  }
}

void Switchboard::Receive() {
  for (int i = 0; i < 64; ++i) {
    int received = -1;
    const ssize_t r = ReceiveDescriptor(listenFd_.get(), received);
    UniqueFd fd(received);
    if (r == 0) {
      // The manager is gone: no caller will come any more, and nothing is reported.
      std::lock_guard<std::mutex> lock(mutex_);
      managerGone_ = true;
      return;
    }
    if (r < 0) return;
    if (!fd) continue;
    SetNonBlocking(fd.get());
    std::lock_guard<std::mutex> lock(mutex_);
    const char taken = kNodeTaken;
    send(listenFd_.get(), &taken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    HoldOrRefuse(std::move(fd));
    Report();
  }
}

void Switchboard::Run() {
  std::vector<pollfd> fds;
  while (!stop_) {
    auto now = std::chrono::steady_clock::now();
    double timeout = -1;
    fds.assign({{wakeFd_.get(), POLLIN, 0}, {managerGone_ ? -1 : listenFd_.get(), POLLIN, 0}});
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = held_.begin(); it != held_.end();) {
        if (busy_) {
          Refuse(std::move(it->fd), busyText_);
        } else if (now - it->since >= unanswered_) {
          Refuse(std::move(it->fd), noAnswerText_);
        } else {
          double left = std::chrono::duration<double>(unanswered_ - (now - it->since)).count();
          timeout = timeout < 0 ? left : std::min(timeout, left);
          fds.push_back({it->fd.get(), POLLRDHUP, 0});
          ++it;
          continue;
        }
        it = held_.erase(it);
      }
      Report();
    }
    int ms = timeout < 0 ? -1 : static_cast<int>(std::ceil(timeout * 1000)) + 1;
    if (poll(fds.data(), fds.size(), ms) < 0 && errno != EINTR) {
      poll(nullptr, 0, 100);  // nothing sensible to do but not to spin
      continue;
    }
    if (stop_) break;
    if (fds[0].revents) Drain(wakeFd_.get());
    if (fds[1].revents & (POLLERR | POLLNVAL)) poll(nullptr, 0, 100);  // a broken listener: not to spin
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      if (handOff_) {
        Receive();
      } else {
        Accept();
      }
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR))) continue;
      // The board may have taken it meanwhile (and its number been used again): look
      // again under the lock.
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.fd.get() == fds[i].fd; });
      if (it != held_.end() && PeerGone(it->fd.get())) {
        held_.erase(it);  // and closed
        Report();
      }
    }
  }
}

}  // namespace platform
