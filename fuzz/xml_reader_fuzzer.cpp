// Fuzzes the XML feature-set reader: arbitrary bytes opened with
// Open_FromStream and read row by row with every getter and the class
// definition. Whatever the bytes, the reader answers false or empty results
// and stays inside its memory; and a row it reads, written again by the
// writer and read back, keeps its names, texts and null values.
#include <wzdb/exchange/c_WzDbReaderToXML.h>
#include <wzdb/exchange/c_WzDbReaderXml.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}

volatile size_t g_Sink;

// Touches every byte a getter hands out, so the sanitizers see a bad one.
void Touch(const void* data, size_t size)
{
  const unsigned char* p = static_cast<const unsigned char*>(data);
  size_t sum = 0;
  for (size_t i = 0; i < size; ++i)
    sum += p[i];
  g_Sink = sum;
}

void ReadEveryGetter(const c_WzDbReaderXml& r, int i)
{
  const char* name = r.GetPropertyName(i);
  if (name)
    Touch(name, std::strlen(name));
  Check(r.GetColumnType(i) == c_WzDbValue::e_StringU8);
  Check(r.GetValueType(i) == (r.IsNull(i) ? c_WzDbValue::e_Null : c_WzDbValue::e_StringU8));
  const char* text = r.GetStringU8(i);
  Check(text != nullptr);
  Touch(text, std::strlen(text));
  const wchar_t* wide = r.GetStringU16(i);
  Check(wide != nullptr);
  Touch(wide, std::wcslen(wide) * sizeof(wchar_t));
  g_Sink = r.GetBoolean(i) + r.GetByte(i) + r.GetInt16(i) + r.GetInt32(i) +
           static_cast<size_t>(r.GetInt64(i));
  double d = r.GetDouble(i);
  float f = r.GetSingle(i);
  Touch(&d, sizeof(d));
  Touch(&f, sizeof(f));
  if (const c_WzDbDateTime* dt = r.GetDateTime(i))
    Touch(dt, sizeof(*dt));
  if (const char* dtText = r.GetDateTimeText(i))
    Touch(dtText, std::strlen(dtText));
  const c_WzDbGeometry* g = r.GetGeometry(i);
  Check(g != nullptr);
  int size = -1;
  const char* fgf = r.GetGeometryFgf(i, size);
  Check(fgf ? size > 0 : size == 0);
  if (fgf)
  {
    Touch(fgf, static_cast<size_t>(size));
    std::string wkt;
    g->GetText_Exact(wkt);
  }
  unsigned int blobSize = 7;
  Check(r.GetBlob(i, blobSize) == nullptr && blobSize == 0);
  c_WzDbValue value;
  r.GetWzDbValue(i, value);
  r.GetWzDbValueAs(i, c_WzDbValue::e_Geometry, value);
  r.GetWzDbValueAs(i, c_WzDbValue::e_DateTime, value);
}

// The row written as a feature set by the writer and read back gives the
// same names, texts and null values (when its names are distinct: the writer
// finds columns by name).
void CheckRowRoundTrip(c_WzDbReaderXml& r)
{
  const int count = r.GetPropertyCount();
  std::set<std::string> names;
  std::vector<std::unique_ptr<c_WzDbProperty>> owned;
  c_wzdbPropVector properties;
  for (int i = 0; i < count; ++i)
  {
    if (!names.insert(r.GetPropertyName(i)).second)
      return;
    owned.emplace_back(new c_WzDbProperty);
    owned.back()->SetPropName(r.GetPropertyName(i));
    owned.back()->SetValueType(c_WzDbValue::e_StringU8);
    properties.Add(owned.back().get(), false);
  }
  std::string feature;
  c_WzDbReaderToXML::ToFeatureXML(&r, &properties, feature);
  std::istringstream in("<FeatureSet><Features>" + feature + "</Features></FeatureSet>");
  std::unique_ptr<c_WzDbReaderXml> again(c_WzDbReaderXml::Create());
  Check(again->Open_FromStream(in));
  Check(again->ReadNext());
  Check(again->GetPropertyCount() == count);
  for (int i = 0; i < count; ++i)
  {
    Check(std::strcmp(again->GetPropertyName(i), r.GetPropertyName(i)) == 0);
    Check(again->IsNull(i) == r.IsNull(i));
    Check(std::strcmp(again->GetStringU8(i), r.GetStringU8(i)) == 0);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::unique_ptr<c_WzDbReaderXml> r(c_WzDbReaderXml::Create());
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  if (!r->Open_FromStream(in))
  {
    Check(!r->ReadNext());
    Check(r->GetPropertyCount() == 0);
    Check(r->GetWzDbClass() == nullptr);
    return 0;
  }
  int rows = 0;
  while (r->ReadNext() && rows < 1000)
  {
    const int count = r->GetPropertyCount();
    Check(count >= 0);
    for (int i = -1; i <= count; ++i)
      ReadEveryGetter(*r, i);
    for (int i = 0; i < count; ++i)
      Check(r->GetPropertyIndex(r->GetPropertyName(i)) <= i);
    const c_WzDbClassDefinition* def = r->GetWzDbClass();
    Check(def != nullptr && def->GetNameU8() == "xmlimport");
    for (int i = -1; i <= def->GetProperties()->GetCount(); ++i)
      if (const c_WzDbProperty* p = r->GetWzDbProperty(i))
        Check(r->GetWzDbProperty(p->GetPropNameU8().c_str()) != nullptr);
    CheckRowRoundTrip(*r);
    ++rows;
  }
  r->CloseReader();
  Check(!r->ReadNext());
  return 0;
}
