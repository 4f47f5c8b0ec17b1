#pragma once
// One-way password hashes for the files that keep a password (the board list's): the
// host's crypt, salted SHA-512. Its own small library, so only the programs that keep
// passwords load libcrypt at a hand-over.
#include <string>
#include <string_view>

namespace platform {

// A salted hash of `password`; an empty text when the host cannot make one.
std::string HashPassword(std::string_view password);

// True when `password` is the one `hash` was made from (a hash HashPassword made).
bool HashMatches(std::string_view password, const std::string& hash);

}  // namespace platform
