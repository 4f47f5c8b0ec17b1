#include "gateway/web_door.h"

#include <stdexcept>

namespace gateway {

int ServeWeb(const std::string&, int, const std::filesystem::path&, const BoardOpener&) {
  throw std::runtime_error("web callers are not served yet");
}

}  // namespace gateway
