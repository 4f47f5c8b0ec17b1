// The ways in of a board of many nodes, each a kind of listener the node manager
// owns. Whatever the kind, what it hands over is one connected descriptor on which
// the caller's bytes arrive as from a telnet client, so a node never knows how its
// caller came: a kind that speaks something else (SSH, a web page) puts its own codec
// between the caller and a socket pair and hands over the pair's other end.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/host_def.h"

namespace nodes {

class Listener {
 public:
  explicit Listener(platform::ListenSpec way) : way_(std::move(way)) {}
  virtual ~Listener() = default;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  const platform::ListenSpec& way() const { return way_; }
  // The descriptor the manager waits on for arrivals.
  virtual int fd() const = 0;
  // The next caller who has arrived, ready for a node (closed on exec); -1 when none
  // waits now.
  virtual int Accept() = 0;
  // The port it listens on (the one the system chose for port 0).
  virtual int port() const = 0;
  // The manager has collected the ended child `pid`: a listener whose own program it
  // was forgets it, so it never signals a number the system may have given again.
  virtual void ChildReaped(pid_t /*pid*/) {}

 private:
  platform::ListenSpec way_;
};

using ListenerMaker = std::function<std::unique_ptr<Listener>(const platform::ListenSpec&)>;

// The kinds known, by the name a LISTEN line gives ("telnet").
const std::vector<std::pair<std::string, ListenerMaker>>& ListenerKinds();
// A listener for `way`; throws std::runtime_error naming the line's problem (an
// unknown kind, an address that cannot be had).
std::unique_ptr<Listener> MakeListener(const platform::ListenSpec& way);

}  // namespace nodes
