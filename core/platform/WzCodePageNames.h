// Windows code page numbers and the iconv encodings that stand for them.
#pragma once

#include <wzdb/platform/WzExport.h>

// The iconv name of the Windows code page `codePage` (65001 "UTF-8", 1252
// "CP1252", 936 "CP936", ...), or null when glibc's iconv has no conversion
// that matches that code page. The name is a static string.
WZDB_API const char* WzCodePageIconvName(unsigned int codePage);
