// Thread identity.
#pragma once

#include "WzExport.h"

// The operating system's id of the calling thread (gettid on Linux); unique
// among the live threads of the process. Never 0.
WZDB_API unsigned long WzGetCurrentThreadId();
