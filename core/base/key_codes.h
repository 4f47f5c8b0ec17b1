#pragma once
// The control characters the board reads from a caller's keyboard and sends back.

namespace core {

constexpr char kBell = 7;
constexpr char kBackSpace = 8;
constexpr char kReturn = 13;
constexpr char kEscape = 27;
constexpr char kDelete = 127;

}  // namespace core
