// Fuzzes code page conversion: the first two bytes pick the source and
// destination code pages (every Windows code page plus a few without any
// conversion), the rest is the text. One converter is reused across inputs,
// as a statement reuses its converter across rows.
#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/platform/WzUnicode.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const std::vector<unsigned int>& CodePages()
{
  static const std::vector<unsigned int> pages = [] {
    std::vector<unsigned int> v;
    for (const c_WzCodePageConversion::s_cp_desc* row = c_WzCodePageConversion::GetListWin();
         row->codepage != 0; ++row)
      v.push_back(static_cast<unsigned int>(row->codepage));
    v.push_back(0);
    v.push_back(1000);
    v.push_back(4294967295u);
    return v;
  }();
  return pages;
}

bool IsUtf8(const char* text)
{
  std::string s(text);
  return WzWideToUtf8(WzUtf8ToWide(s)) == s;
}

void Check(c_WzCodePageConversion& cv, const char* text)
{
  const char* r = cv.Convert(text);
  if (cv.GetFromCP() == cv.GetToCP())
  {
    if (r != nullptr)
      __builtin_trap();
    return;
  }
  if (!*text && r != text)
    __builtin_trap();
  if (r && *text && cv.GetToCP() == 65001 && !IsUtf8(r))
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  const std::vector<unsigned int>& pages = CodePages();
  unsigned int from = pages[data[0] % pages.size()];
  unsigned int to = pages[data[1] % pages.size()];
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  static c_WzCodePageConversion reused;
  reused.SetFromCP(from);
  reused.SetToCP(to);
  Check(reused, text.c_str());
  // A shorter text in the same buffers, then the same text into UTF-8.
  std::string half = text.substr(0, std::strlen(text.c_str()) / 2);
  Check(reused, half.c_str());
  c_WzCodePageConversion toUtf8(reused);
  toUtf8.SetToCP(65001);
  Check(toUtf8, text.c_str());
  return 0;
}
