// The error type lives in the base layer under the platform; this name stays for
// the session core and the modules.
#pragma once

#include "core/base/board_error.h"
