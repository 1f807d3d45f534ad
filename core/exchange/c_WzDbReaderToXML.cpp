// Writing readers as XML feature sets.
#include "c_WzDbReaderToXML.h"

#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>
#include <wzdb/schema/c_WzDbValue.h>

#include "schema/internal/WzXmlText.h"

namespace
{
// ToXml appends kHead and kTail on every path past the null check, including when skipping runs
// out, so the output is always a complete document; each row adds its own leading line feed, which
// gives one row per line and no final line feed.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FeatureSet>\n<Features>";
const char kTail[] = "\n</Features>\n</FeatureSet>";

// Scratch storage reused for every value of one call.
struct s_Scratch
{
  // One value object and one text buffer serve every column and row of a call; clearing the string
  // keeps its capacity for the next column.
  c_WzDbValue value;
  std::string text;
};

// Appends the unescaped text of the column to `out`; false for a null value.
bool AppendValueText(const c_WzDbReader* reader, int index, const c_WzDbProperty* property,
                     s_Scratch& scratch, std::string& out)
{
  // The property's declared type wins; e_Null means it declares none, and then the reader's column
  // type is used.
  c_WzDbValue::e_WzDbValueType type = property->GetValueType();
  if (type == c_WzDbValue::e_Null)
    type = reader->GetColumnType(index);
  reader->GetWzDbValueAs(index, type, scratch.value);
  const c_WzDbValue& value = scratch.value;
  if (value.IsNull())
    return false;
  // The length before appending tells whether a geometry wrote any text at all.
  const size_t start = out.size();
  value.AppendAsText_Exact(out);
  // A geometry without a text (the null geometry, malformed bytes) is null.
  return value.GetValueType() != c_WzDbValue::e_Geometry || out.size() > start;
}

void AppendFeature(const c_WzDbReader* reader, const c_wzdbPropVector* properties,
                   s_Scratch& scratch, std::string& out)
{
  out += "<Feature>";
  for (int p = 0; p < properties->GetCount(); ++p)
  {
    const c_WzDbProperty* property = properties->Get(p);
    // Null entries and properties the reader has no column of by name are left out entirely; they
    // are not written as null properties.
    if (!property)
      continue;
    const std::string& name = property->GetPropNameU8();
    const int index = reader->GetPropertyIndex(name);
    if (index < 0)
      continue;
    out += "<Property><Name>";
    wzdb_xml::AppendEscaped(out, name);
    out += "</Name>";
    // The value is first built unescaped in the scratch text and then escaped into `out`; when
    // AppendValueText answers false the Property keeps its Name and gets no Value, which is the
    // null form.
    scratch.text.clear();
    if (AppendValueText(reader, index, property, scratch, scratch.text))
    {
      out += "<Value>";
      wzdb_xml::AppendEscaped(out, scratch.text);
      out += "</Value>";
    }
    out += "</Property>";
  }
  out += "</Feature>";
}
}  // namespace

int c_WzDbReaderToXML::ToXml(c_WzDbReader* reader, const c_wzdbPropVector* properties,
                             std::string& out, int skip, int max)
{
  if (!reader || !properties)
    return -1;
  out += kHead;
  for (int i = 0; i < skip; ++i)
    if (!reader->ReadNext())
    {
      out += kTail;
      return 0;
    }
  s_Scratch scratch;
  int written = 0;
  // The loop calls ReadNext before it checks the limit, so with max 2 and five rows ReadNext runs
  // three times: rows 1 and 2 are written and the reader stands on row 3. With max 0 it runs once
  // and nothing is written.
  bool row = reader->ReadNext();
  while (row && (max < 0 || written < max))
  {
    out += '\n';
    AppendFeature(reader, properties, scratch, out);
    ++written;
    row = reader->ReadNext();
  }
  out += kTail;
  return written;
}

void c_WzDbReaderToXML::ToFeatureXML(c_WzDbReader* reader, const c_wzdbPropVector* properties,
                                     std::string& out)
{
  out.clear();
  if (!reader || !properties)
    return;
  s_Scratch scratch;
  AppendFeature(reader, properties, scratch, out);
}

void c_WzDbReaderToXML::GetPropertyAsString(c_WzDbReader* reader, int index,
                                            const c_WzDbProperty* property, std::string& out)
{
  out.clear();
  if (!reader || !property)
    return;
  s_Scratch scratch;
  // A null value, or a geometry that wrote no text, leaves the result empty.
  if (!AppendValueText(reader, index, property, scratch, out))
    out.clear();
}
