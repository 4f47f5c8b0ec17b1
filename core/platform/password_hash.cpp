/*
 * Makes and checks salted password hashes with the host's crypt, using a local work area for each
 * call.
 */
#include "core/platform/password_hash.h"

#include <crypt.h>

namespace platform {

std::string HashPassword(std::string_view password) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt)) return {};
  crypt_data data{};
  const std::string typed(password);
  const char* hash = crypt_r(typed.c_str(), salt, &data);
  if (!hash || hash[0] == '*') return {};
  return hash;
}

bool HashMatches(std::string_view password, const std::string& hash) {
  if (hash.empty() || hash[0] != '$') return false;
  crypt_data data{};
  const std::string typed(password);
  // The stored hash carries its own method and salt, so passing it as the setting repeats the same
  // computation.
  const char* again = crypt_r(typed.c_str(), hash.c_str(), &data);
  return again && again[0] != '*' && hash == again;
}

}  // namespace platform
