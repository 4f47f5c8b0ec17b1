// Which node of a many-line board this program serves. A node is one caller's line of
// its own: the node manager starts the node's entry program with "--node=N" and the
// node's end of the hand-off socket at descriptor kNodeSocketFd, and every program
// the call passes through keeps both.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kNodeArg = "--node=";
inline constexpr int kNodeSocketFd = 3;
inline constexpr int kMostNodes = 250;

// 0: a board of one line, not run by a node manager.
int NodeNumber();
void SetNodeNumber(int node);
// The number in a "--node=N" argument; 0 when `arg` is none (or names no node).
int ParseNodeArg(std::string_view arg);

// What a node tells the node manager over the hand-off socket, one byte each.
inline constexpr char kNodeFree = 'F';    // no caller on or ringing: the next may come
inline constexpr char kNodeBusy = 'B';    // a caller is on, ringing or held
inline constexpr char kNodeTaken = 'A';   // one more caller received

}  // namespace platform
