#include "JsonText.h"

#include "Utf8Text.h"

namespace WzServe
{
void AppendJsonString(std::string& out, std::string_view text)
{
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text)
  {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c)
    {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (u < 0x20 || u == 0x7f)
      {
        out += "\\u00";
        out += kHex[u >> 4];
        out += kHex[u & 15];
      }
      else
      {
        out += c;
      }
    }
  }
  out += '"';
}

std::string ErrorBody(int status, std::string_view message)
{
  std::string body = "{\"error\":{\"status\":" + std::to_string(status) + ",\"message\":";
  // A message may quote client bytes that are not UTF-8: those are shown as
  // U+FFFD so that the body stays valid JSON.
  const std::string clean = Utf8Repaired(message);
  AppendJsonString(body, clean);
  body += "}}";
  return body;
}
}  // namespace WzServe
