// The number and text forms live in the base layer under the platform; this name
// stays for the session core and the modules.
#pragma once

#include "core/base/numbers.h"
