// Fuzzes the small text parsers of the frame and the value model: date-times
// (narrow and wide), envelope CSV texts, connection strings and UTF-8 text.
#include <wzdb/frame/c_WzKeyValue.h>
#include <wzdb/platform/WzUnicode.h>
#include <wzdb/schema/c_WzDbDateTime.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy

  c_WzDbDateTime dt;
  if (dt.FromString(text.c_str()))
  {
    std::string out;
    dt.ToString(out);
    dt.ToString_DateDot(out);
  }
  std::wstring wide = WzUtf8ToWide(text);
  c_WzDbDateTime wdt;
  wdt.FromString(wide.c_str());
  std::wstring wout;
  wdt.ToString(wout);
  if (WzWideToUtf8(wide) != WzWideToUtf8(WzUtf8ToWide(WzWideToUtf8(wide))))
    __builtin_trap();  // conversion must be stable after one pass

  c_WzDbEnvelope env;
  env.ParseCsv(text.c_str());

  c_WzKeyValue kv;
  kv.SetKeyValueString(text.c_str());
  std::string cs;
  kv.AsConnectionString(cs);
  kv.GetValue("file");
  return 0;
}
