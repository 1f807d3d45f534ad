// Formatting helpers for the C run-time's printf family.
#pragma once

#include <cinttypes>

// A signed 64-bit decimal: the "%I64d" of other platforms.
#define WZ_FMT_I64D "%" PRId64
#define WZ_WFMT_I64D L"%" PRId64
