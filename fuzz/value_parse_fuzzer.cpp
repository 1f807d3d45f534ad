// Fuzzes value parsing: the first byte picks the value type, the rest is read
// as narrow text, as wide text converted from UTF-8, and as raw wide units
// (any 32-bit values). Whatever parses is rendered as text again; integers
// and blobs must read back from their own text.
#include <wzdb/platform/WzUnicode.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
const c_WzDbValue::e_WzDbValueType kTypes[] = {
    c_WzDbValue::e_Null,      c_WzDbValue::e_DateTime, c_WzDbValue::e_Double,
    c_WzDbValue::e_Int64,     c_WzDbValue::e_StringU16, c_WzDbValue::e_StringU8,
    c_WzDbValue::e_Blob,      c_WzDbValue::e_Geometry, static_cast<c_WzDbValue::e_WzDbValueType>(7),
};

void CheckReadsBack(const c_WzDbValue& v)
{
  if (v.GetValueType() != c_WzDbValue::e_Int64 && v.GetValueType() != c_WzDbValue::e_Blob)
    return;
  if (v.GetValueType() == c_WzDbValue::e_Blob && v.GetByteSize() == 0)
    return;  // an empty blob's text is empty, which reads as no blob
  std::string narrow;
  v.AppendAsText(narrow);
  std::wstring wide;
  v.AppendAsText(wide);
  c_WzDbValue a, b;
  if (!a.Parse(v.GetValueType(), narrow.c_str()) || !(a == v))
    __builtin_trap();
  if (!b.Parse(v.GetValueType(), wide.c_str()) || !(b == v))
    __builtin_trap();
}

void Render(const c_WzDbValue& v)
{
  std::string narrow;
  v.AppendAsText(narrow);
  std::wstring wide;
  v.AppendAsText(wide);
  v.GetByteSize();
  c_WzDbValue copy(v);
  c_WzDbValue::e_WzDbValueType t = v.GetValueType();
  bool comparable = t == c_WzDbValue::e_Null || t == c_WzDbValue::e_Int64 || t == c_WzDbValue::e_DateTime ||
                    t == c_WzDbValue::e_Geometry || v.GetByteSize() > 0;
  if (comparable && t != c_WzDbValue::e_Double && !(copy == v))
    __builtin_trap();  // a copy equals its source (NaN and buffers without memory aside)
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  c_WzDbValue::e_WzDbValueType type = kTypes[data[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // One reused cell, as a reader would use it.
  c_WzDbValue v;
  if (v.Parse(type, text.c_str()))
    CheckReadsBack(v);
  Render(v);

  std::wstring wide = WzUtf8ToWide(text);
  if (v.Parse(type, wide.c_str()))
    CheckReadsBack(v);
  Render(v);

  std::wstring raw((size - 1) / sizeof(wchar_t), L'\0');
  std::memcpy(&raw[0], data + 1, raw.size() * sizeof(wchar_t));
  if (v.Parse(type, raw.c_str()))
    CheckReadsBack(v);
  Render(v);
  return 0;
}
