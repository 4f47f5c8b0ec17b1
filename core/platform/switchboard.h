// Switchboard: the part of the emulated modem that works by itself, as a modem's
// own hardware does while the computer is busy. It takes every connection to the
// modem's port as it arrives: while a call is on (or the modem is off-hook) it tells
// the caller the board is busy and closes; otherwise it holds the connection as a
// telephone that rings, until the modem takes it to ring the board, the caller gives
// up, or nobody has taken it within the ring time-out (then the caller is told so).
//
// It runs on a thread of its own, so a caller hears the busy notice within moments
// whatever the board is doing (writing to a slow caller, pausing, reading files).
// Before an exec it is stopped, and the listener and the held connections are
// handed to the next program, which starts its own.
//
// On a node of a many-line board the "listener" is the node's end of a socket to the
// node manager: callers arrive there as descriptors the manager passes on, and the
// switchboard tells the manager whenever the node becomes free or busy.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/platform/unique_fd.h"

namespace platform {

// How many connections the kernel queues for the port while nobody takes them (the
// moment of an exec): a burst of callers is never lost there.
inline constexpr int kListenBacklog = 128;
// Connections held at once; beyond that a caller hears the busy notice.
inline constexpr size_t kMostHeld = 64;

class Switchboard {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  struct Held {
    UniqueFd fd;
    TimePoint since;  // when the caller connected
  };

  // `listenFd` is a listening socket; the switchboard owns it and `held` from now on.
  Switchboard(int listenFd, std::string_view busyText, std::string_view noAnswerText,
              double unansweredSeconds, std::vector<Held> held = {});
  // Stops; the listener is closed and every held caller is told nobody answers.
  ~Switchboard();
  Switchboard(const Switchboard&) = delete;
  Switchboard& operator=(const Switchboard&) = delete;

  // A call is on, or the modem is off-hook: callers are turned away as busy (the held
  // ones too).
  void SetBusy(bool busy);
  // A caller rings the board (taken, not yet answered), or the board is not ready to
  // answer (DTR down while it hangs up and starts again): a node is not free meanwhile.
  void SetRinging(bool ringing);
  // True when callers come from a node manager rather than to a listener.
  bool handsOff() const { return handOff_; }
  // The caller who has waited longest, handed over to the modem; none when nobody waits.
  std::optional<Held> Take();
  // Readable whenever a caller has come to be held since the last Take or Clear:
  // the board's waits put it beside the line's own descriptors.
  int notifyFd() const { return notifyFd_.get(); }
  void ClearNotice();

  // For the exec: stops the thread and gives up the listener and the held callers
  // (the caller of this owns them from then on). Nothing is taken after this.
  UniqueFd Release(std::vector<Held>& held);
  int listenFd() const { return listenFd_.get(); }

  // Tells a caller `text` and closes the connection.
  static void Refuse(UniqueFd fd, std::string_view text);

 private:
  void Run();
  void Notify();
  void Accept();
  void Receive();
  // An arrived caller held for the board, or told the board is busy (under mutex_).
  void HoldOrRefuse(UniqueFd fd);
  // Tells the node manager what the node is now, when that changed (under mutex_).
  void Report();

  UniqueFd listenFd_;
  std::string_view busyText_, noAnswerText_;
  std::chrono::duration<double> unanswered_;
  UniqueFd wakeFd_;    // tells the thread to look again (busy changed, stop)
  UniqueFd notifyFd_;  // tells the board a caller is held
  std::mutex mutex_;
  std::vector<Held> held_;  // under mutex_
  std::atomic<bool> busy_{false};
  std::atomic<bool> ringing_{false};
  bool handOff_ = false;
  bool managerGone_ = false;  // the hand-off socket ended: nothing more comes
  char reported_ = 0;         // under mutex_
  bool told_ = false;         // under mutex_: the modem has said what it is
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace platform
