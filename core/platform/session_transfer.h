// The hand-over's exec has its own name now; this one stays for older includes.
#pragma once

#include "core/platform/handover_exec.h"
