// Forward names of the platform layer the file module's headers mention.
#pragma once

namespace platform {
class DosFiles;
}  // namespace platform
