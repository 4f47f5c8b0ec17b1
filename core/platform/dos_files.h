// The board's file services: DOS names, record files and text files.
#pragma once

#include "core/platform/dos_names.h"
#include "core/platform/record_file.h"
#include "core/platform/text_file.h"
