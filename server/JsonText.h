// Small helpers that append JSON texts to a string: a quoted, escaped
// string (the text must be UTF-8; control characters and the quote and
// backslash are escaped) and the error body of every failed request.
#pragma once

#include <string>
#include <string_view>

namespace WzServe
{
void AppendJsonString(std::string& out, std::string_view text);
// {"error":{"status":<status>,"message":"<message>"}}
std::string ErrorBody(int status, std::string_view message);
}  // namespace WzServe
