// The built-in code page tables, each ended by a row whose code page is 0.
#pragma once

#include <wzdb/exchange/c_WzCodePageConversion.h>

namespace wzcp
{
// dBASE language driver ids (match number) -> code page; no names.
extern const c_WzCodePageConversion::s_cp_desc kLanguageDrivers[];
// The code page designations found in data stores (code page files).
extern const c_WzCodePageConversion::s_cp_desc kDataStore[];
// The Windows code page identifiers with their published names.
extern const c_WzCodePageConversion::s_cp_desc kWindows[];
}  // namespace wzcp
