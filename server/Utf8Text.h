// UTF-8 checks of client texts: names, messages that quote client bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace WzServe
{
// The length of the well-formed UTF-8 sequence at `pos` (1 to 4), 0 when the
// bytes there are not one (overlong forms and surrogates included).
size_t Utf8SequenceAt(std::string_view text, size_t pos);
bool IsWellFormedUtf8(std::string_view text);
// `text` with every ill-formed byte replaced by U+FFFD.
std::string Utf8Repaired(std::string_view text);
}  // namespace WzServe
