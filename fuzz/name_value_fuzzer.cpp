// Fuzzes ParseNameValueString and the XML feature fragment of the parsed
// entries: the collection must keep one entry per name (ignoring case), no
// separator may leak into a name or a value, rendering the entries as text
// and parsing that again must give the same entries, and ToXml of the values
// must always be well-formed XML.
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbNameValue.h>
#include <wzdb/schema/c_WzDbProperty.h>
#include <wzdb/schema/c_WzDbPropertyValue.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/Exception.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}

bool HasSeparator(const std::string& s)
{
  return s.find_first_of(",;=") != std::string::npos;
}

bool SameNameNoCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
  {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y)
      return false;
  }
  return true;
}

bool IsPrintableAscii(const std::string& s)
{
  for (unsigned char c : s)
  {
    if (c < 0x20 || c > 0x7e)
      return false;
  }
  return true;
}

std::string ValueText(const c_WzDbValue& v)
{
  return v.IsNull() ? std::string() : std::string(v.GetStringU8());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy

  c_WzDbNameValueCollection col;
  col.ParseNameValueString(text.c_str());

  std::string rebuilt;
  for (int i = 0; i < col.GetCount(); ++i)
  {
    const c_WzDbNameValue* e = col.Get(i);
    const std::string& name = e->GetPropName();
    Check(!name.empty() && !HasSeparator(name));
    Check(e->IsNull() || e->GetValueType() == c_WzDbValue::e_StringU8);
    const std::string value = ValueText(e->GetValue());
    Check(e->IsNull() || (!value.empty() && !HasSeparator(value)));
    for (int j = 0; j < i; ++j)
      Check(!SameNameNoCase(col.Get(j)->GetPropName(), name));
    rebuilt += name;
    if (!e->IsNull())
      rebuilt += "=" + value;
    rebuilt += ";";
  }

  // The same entries come back from their own text form.
  c_WzDbNameValueCollection again;
  again.ParseNameValueString(rebuilt.c_str());
  Check(again.GetCount() == col.GetCount());
  for (int i = 0; i < col.GetCount(); ++i)
  {
    Check(again.Get(i)->GetPropName() == col.Get(i)->GetPropName());
    Check(again.Get(i)->IsNull() == col.Get(i)->IsNull());
    Check(ValueText(again.Get(i)->GetValue()) == ValueText(col.Get(i)->GetValue()));
  }

  // One property per entry, the values copied by name, rendered as XML.
  c_WzDbClassDefinition def;
  for (int i = 0; i < col.GetCount(); ++i)
    def.AddPropDefintion(new c_WzDbProperty(col.GetName(i), c_WzDbValue::e_StringU8, 0, 0), false);
  c_WzDbPropertyValueVector values;
  Check(values.CopyFromNameValue(&def, &col) == col.GetCount());
  std::string xml;
  values.ToXml(xml);
  try
  {
    Poco::XML::DOMParser parser;
    Poco::AutoPtr<Poco::XML::Document> doc = parser.parseString(xml);
    Poco::AutoPtr<Poco::XML::NodeList> names = doc->getElementsByTagName("Name");
    Poco::AutoPtr<Poco::XML::NodeList> texts = doc->getElementsByTagName("Value");
    Check(names->length() == static_cast<unsigned long>(col.GetCount()));
    Check(texts->length() == names->length());
    for (int i = 0; i < col.GetCount(); ++i)
    {
      const std::string name = col.GetName(i);
      const std::string value = ValueText(*col.GetValue(i));
      // Printable ASCII comes back unchanged however much markup it holds.
      if (IsPrintableAscii(name))
        Check(names->item(i)->innerText() == name);
      if (IsPrintableAscii(value))
        Check(texts->item(i)->innerText() == value);
    }
  }
  catch (const Poco::Exception&)
  {
    Check(false);  // not well-formed
  }
  return 0;
}
