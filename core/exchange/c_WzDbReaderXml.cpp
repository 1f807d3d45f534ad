// The XML feature-set reader: a POCO DOM walked feature by feature.
#include "c_WzDbReaderXml.h"

#include "internal/WzXmlDocument.h"
#include "schema/internal/WzGroupedInteger.h"

#include <wzdb/platform/WzNumberText.h>
#include <wzdb/platform/WzUnicode.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/File.h>
#include <Poco/NumberParser.h>

#include <cmath>
#include <fstream>

// One Property of the current Feature: its name in UTF-8 and wide form, its value text and null
// flag, and conversions built only when asked for. Records live in m_Pool and are reused row after
// row, and m_Row points into the pool.
struct c_WzDbReaderXml::s_propval
{
  std::string m_Name;
  std::wstring m_NameU16;
  std::string m_Text;
  bool m_Null = true;
  // Conversions of the text, made on first request for the current value.
  std::wstring m_TextU16;
  bool m_HasTextU16 = false;
  // The date-time and geometry objects stay allocated across rows; only the flags below are reset.
  std::unique_ptr<c_WzDbDateTime> m_DateTime;
  bool m_HasDateTime = false;
  bool m_DateTimeRead = false;
  std::unique_ptr<c_WzDbGeometry> m_Geometry;
  bool m_HasGeometry = false;

  // Called for each loaded value so that conversions of the previous text are never served for the
  // new one.
  void ForgetConversions()
  {
    m_HasTextU16 = m_HasDateTime = m_DateTimeRead = m_HasGeometry = false;
  }
};

namespace
{
using Poco::XML::Element;
using Poco::XML::Node;

const char kFeatureSet[] = "FeatureSet";
const char kFeatures[] = "Features";
const char kFeature[] = "Feature";
const char kProperty[] = "Property";
const char kName[] = "Name";
const char kValue[] = "Value";

// Matches element nodes only, by exact, case-sensitive name; text and comment nodes between
// elements are passed over.
bool IsElement(const Node* node, const char* name)
{
  return node && node->nodeType() == Node::ELEMENT_NODE && node->nodeName() == name;
}

// The first child element of that name, or null.
Element* FirstChild(const Node* parent, const char* name)
{
  for (Node* child = parent->firstChild(); child; child = child->nextSibling())
    if (IsElement(child, name))
      return static_cast<Element*>(child);
  return nullptr;
}

// The next sibling element of that name, or null.
Element* NextSibling(const Node* node, const char* name)
{
  for (Node* sibling = node->nextSibling(); sibling; sibling = sibling->nextSibling())
    if (IsElement(sibling, name))
      return static_cast<Element*>(sibling);
  return nullptr;
}
}  // namespace

c_WzDbReaderXml::c_WzDbReaderXml()
    : m_Document(nullptr),
      m_FeatureSet(nullptr),
      m_Features(nullptr),
      m_Feature(nullptr),
      m_FirstPending(false),
      m_Spare(new s_propval)
{
}

c_WzDbReaderXml* c_WzDbReaderXml::Create()
{
  return new c_WzDbReaderXml;
}

c_WzDbReaderXml::~c_WzDbReaderXml()
{
  Reset();
}

void c_WzDbReaderXml::Reset()
{
  // Pointers into the tree and the row are dropped before the document reference goes; m_Class is
  // reset so the next document builds its definition from its own first row.
  m_Row.clear();
  m_Feature = nullptr;
  m_Features = nullptr;
  m_FeatureSet = nullptr;
  m_FirstPending = false;
  m_Class.reset();
  if (m_Document)
  {
    // Drops the reference OpenDocument took with duplicate.
    m_Document->release();
    m_Document = nullptr;
  }
}

// ---- opening ----

bool c_WzDbReaderXml::Open_FromFile(const char* path)
{
  if (!path)
    return false;
  // Poco::File may throw; any exception counts as a missing file.
  try
  {
    Poco::File file(path);
    if (!file.exists() || !file.isFile())
      return false;
  }
  catch (...)
  {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  return Open_FromStream(in);
}

bool c_WzDbReaderXml::Open_FromStream(std::istream& in)
{
  // Resetting first leaves the reader closed when the parse fails.
  Reset();
  int featureSets = 0;
  // The parse counts FeatureSet elements on the way, and exactly one is required. The AutoPtr owns
  // the parse's reference and releases it on return, while OpenDocument has taken its own.
  Poco::XML::AutoPtr<Poco::XML::Document> document(
      wzdb_xml::ParseDocument(in, kFeatureSet, featureSets));
  return document && featureSets == 1 && OpenDocument(document.get(), true);
}

bool c_WzDbReaderXml::Open_FromXmlDoc(Poco::XML::Document* document)
{
  // The caller's document gets its own reference and its FeatureSet count is checked here.
  return OpenDocument(document, false);
}

bool c_WzDbReaderXml::OpenDocument(Poco::XML::Document* document, bool oneFeatureSet)
{
  if (document)
    document->duplicate();  // before Reset, which may release the same document
  Reset();
  if (!document)
    return false;
  m_Document = document;
  try
  {
    // getElementsByTagName searches the whole subtree; the count check runs only when no parse has
    // already counted.
    Poco::XML::AutoPtr<Poco::XML::NodeList> sets(document->getElementsByTagName(kFeatureSet));
    // Counting walks the whole tree; a parse that counted already spares it.
    if (!oneFeatureSet && sets->length() != 1)
      return false;
    auto* featureSet = static_cast<Element*>(sets->item(0));
    if (!featureSet)
      return false;
    // The first Features element anywhere below the FeatureSet is read, not necessarily a direct
    // child; later Features elements are ignored.
    Poco::XML::AutoPtr<Poco::XML::NodeList> features(featureSet->getElementsByTagName(kFeatures));
    auto* first = static_cast<Element*>(features->item(0));
    if (!first)
      return false;
    m_FeatureSet = featureSet;
    m_Features = first;
    // A Features element without Feature children still opens; ReadNext then answers false at
    // once.
    m_Feature = FirstChild(first, kFeature);
    if (m_Feature)
    {
      // The first row is loaded at open so columns and GetWzDbClass work before the first
      // ReadNext; the pending flag makes that ReadNext return this row instead of advancing.
      LoadRow();
      m_FirstPending = true;
    }
    return true;
  }
  catch (...)
  {
    // The document reference stays held until the next Reset or destruction.
    m_Row.clear();
    m_Feature = m_Features = m_FeatureSet = nullptr;
    m_FirstPending = false;
    return false;
  }
}

// ---- rows ----

void c_WzDbReaderXml::LoadRow() const
{
  m_Row.clear();
  if (!m_Feature)
    return;
  // `used` counts pool records taken for this row; the pool grows only when a row has more
  // properties than any row before it.
  size_t used = 0;
  for (Node* child = m_Feature->firstChild(); child; child = child->nextSibling())
  {
    if (!IsElement(child, kProperty))
      continue;
    Element* name = FirstChild(child, kName);
    if (!name)
      continue;
    if (used == m_Pool.size())
      m_Pool.emplace_back(new s_propval);
    s_propval& record = *m_Pool[used++];
    // Rows of one set mostly repeat their names: a record keeps its wide
    // name while the name stays the same.
    std::string text = name->innerText();
    // A Property with an empty Name gives no column.
    if (text.empty())
      continue;
    // When row 2 repeats row 1's names in the same order, each record keeps its wide name and no
    // conversion is redone.
    if (text != record.m_Name || record.m_NameU16.empty())
    {
      record.m_Name.swap(text);
      record.m_NameU16 = WzUtf8ToWide(record.m_Name);
    }
    record.ForgetConversions();
    Element* value = FirstChild(child, kValue);
    // A missing Value element means null; a present but empty Value is an empty, non-null string.
    record.m_Null = value == nullptr;
    if (value)
      record.m_Text = value->innerText();
    else
      record.m_Text.clear();
    m_Row.push_back(&record);
  }
}

bool c_WzDbReaderXml::ReadNext() const
{
  if (!m_Feature)
    return false;
  if (m_FirstPending)
  {
    m_FirstPending = false;
    return true;
  }
  // After the last Feature m_Feature becomes null and LoadRow empties the row, so every later
  // ReadNext answers false.
  m_Feature = NextSibling(m_Feature, kFeature);
  LoadRow();
  return m_Feature != nullptr;
}

bool c_WzDbReaderXml::CloseReader() const
{
  // The document stays held; only the position and row are dropped, and a definition already built
  // stays cached.
  m_Feature = nullptr;
  m_FirstPending = false;
  m_Row.clear();
  return true;
}

c_WzDbReaderXml::s_propval& c_WzDbReaderXml::At(int i) const
{
  if (i < 0 || static_cast<size_t>(i) >= m_Row.size())
    return *m_Spare;
  return *m_Row[static_cast<size_t>(i)];
}

// ---- columns ----

int c_WzDbReaderXml::GetPropertyCount() const
{
  // The count is that of the current row; rows may differ, so column indexes hold only for the row
  // they came from.
  return static_cast<int>(m_Row.size());
}

const char* c_WzDbReaderXml::GetPropertyName(int i) const
{
  if (i < 0 || static_cast<size_t>(i) >= m_Row.size())
    return nullptr;
  return m_Row[static_cast<size_t>(i)]->m_Name.c_str();
}

int c_WzDbReaderXml::GetPropertyIndex(const char* name) const
{
  if (!name)
    return -1;
  // Linear, case-sensitive search; with duplicate names the first one wins.
  for (size_t i = 0; i < m_Row.size(); ++i)
    if (m_Row[i]->m_Name == name)
      return static_cast<int>(i);
  return -1;
}

int c_WzDbReaderXml::GetPropertyIndex(const std::string& name) const
{
  return GetPropertyIndex(name.c_str());
}

c_WzDbValue::e_WzDbValueType c_WzDbReaderXml::GetColumnType(int) const
{
  // Every column is reported as UTF-8 text; the typed getters parse the text on demand.
  return c_WzDbValue::e_StringU8;
}

c_WzDbValue::e_WzDbValueType c_WzDbReaderXml::GetValueType(int i) const
{
  return IsNull(i) ? c_WzDbValue::e_Null : c_WzDbValue::e_StringU8;
}

bool c_WzDbReaderXml::IsNull(int i) const
{
  return At(i).m_Null;
}

long long c_WzDbReaderXml::GetDataEpochTime() const
{
  return 0;
}

// ---- values ----

const char* c_WzDbReaderXml::GetStringU8(int i) const
{
  return At(i).m_Text.c_str();
}

const wchar_t* c_WzDbReaderXml::GetStringU16(int i) const
{
  s_propval& record = At(i);
  if (!record.m_HasTextU16)
  {
    record.m_TextU16 = WzUtf8ToWide(record.m_Text);
    record.m_HasTextU16 = true;
  }
  return record.m_TextU16.c_str();
}

bool c_WzDbReaderXml::GetBoolean(int i) const
{
  const std::string& text = At(i).m_Text;
  // Only "1", "true" and "TRUE" read as true; "True" and any other text are false.
  return text == "1" || text == "true" || text == "TRUE";
}

unsigned char c_WzDbReaderXml::GetByte(int i) const
{
  unsigned int value = 0;
  // The text is read as hexadecimal: "ff" gives 255, while "100" gives 256, which is out of range
  // and yields 0.
  if (!Poco::NumberParser::tryParseHex(At(i).m_Text, value) || value >= 256)
    return 0;
  return static_cast<unsigned char>(value);
}

short int c_WzDbReaderXml::GetInt16(int i) const
{
  // Narrowed by static_cast from the 32-bit reading, so a value outside the short range is not
  // clamped.
  return static_cast<short int>(GetInt32(i));
}

int c_WzDbReaderXml::GetInt32(int i) const
{
  int value = 0;
  // A comma is accepted as thousands separator, so "1,234" gives 1234; text that does not parse
  // gives 0.
  return Poco::NumberParser::tryParse(At(i).m_Text, value, ',') ? value : 0;
}

long long c_WzDbReaderXml::GetInt64(int i) const
{
  // POCO's reading, made exact for negative numbers beyond 2^53.
  long long value = 0;
  // Text that does not parse gives 0.
  return wzdb_number::ParseInt64Grouped(At(i).m_Text.c_str(), value) ? value : 0;
}

double c_WzDbReaderXml::GetDouble(int i) const
{
  const std::string& text = At(i).m_Text;
  double value = 0;
  // The decimal point is '.', and ',' groups thousands.
  if (Poco::NumberParser::tryParseFloat(text, value, '.', ','))
    return value;
  // POCO knows no infinities or NaN; exact texts carry them as inf, -inf,
  // nan.
  if (WzNumberText::ParseDouble(text, value) && !std::isfinite(value))
    return value;
  return 0;
}

float c_WzDbReaderXml::GetSingle(int i) const
{
  return static_cast<float>(GetDouble(i));
}

const c_WzDbDateTime* c_WzDbReaderXml::GetDateTime(int i) const
{
  s_propval& record = At(i);
  if (record.m_Null)
    return nullptr;
  if (!record.m_HasDateTime)
  {
    if (!record.m_DateTime)
      record.m_DateTime.reset(new c_WzDbDateTime);
    c_WzDbDateTime& dt = *record.m_DateTime;
    dt.Clear();
    // The reading is cached for the value, failure included: a text that yields neither a date nor
    // a time gives null on each call until the next row.
    dt.FromString_Exact(record.m_Text.c_str());
    // A valid date followed by an invalid time keeps the date.
    record.m_DateTimeRead = dt.GetYear() != -1 || dt.GetHour() != -1;
    record.m_HasDateTime = true;
  }
  return record.m_DateTimeRead ? record.m_DateTime.get() : nullptr;
}

const char* c_WzDbReaderXml::GetDateTimeText(int i) const
{
  const c_WzDbDateTime* dt = GetDateTime(i);
  if (!dt)
    return nullptr;
  // The text is written into the column buffer's UTF-8 string, and that string's pointer is
  // returned.
  std::string& text = GetColumnBuff(i)->m_TextU8;
  dt->ToString(text);
  return text.c_str();
}

const c_WzDbGeometry* c_WzDbReaderXml::GetGeometry(int i) const
{
  s_propval& record = At(i);
  // A geometry object exists even for a null value. It is emptied before parsing, so empty text or
  // WKT that fails to parse gives the null geometry, not a partial one.
  if (!record.m_Geometry)
    record.m_Geometry.reset(new c_WzDbGeometry);
  if (!record.m_HasGeometry)
  {
    c_WzDbGeometry& geometry = *record.m_Geometry;
    geometry.SetFgf(nullptr, 0);
    if (!record.m_Text.empty() && !geometry.GetFgf().ParseFromWkt(record.m_Text.c_str()))
      geometry.SetFgf(nullptr, 0);
    record.m_HasGeometry = true;
  }
  return record.m_Geometry.get();
}

const char* c_WzDbReaderXml::GetGeometryFgf(int i, int& size) const
{
  const c_WzDbGeometry* geometry = GetGeometry(i);
  // A null geometry reports size 0 and a null pointer.
  if (geometry->IsNull())
  {
    size = 0;
    return nullptr;
  }
  size = geometry->GetFgf_count();
  return geometry->GetFgf_data();
}

const void* c_WzDbReaderXml::GetBlob(int, unsigned int& size) const
{
  // Blobs are not carried by this format; the answer is always empty.
  size = 0;
  return nullptr;
}

// ---- class definition ----

const c_WzDbClassDefinition* c_WzDbReaderXml::GetWzDbClass() const
{
  // The definition is built once from the row current at the first call and cached until Reset;
  // every property is typed e_StringU8, and names that only later rows have do not appear.
  if (m_Class)
    return m_Class.get();
  if (!m_Feature)
    return nullptr;
  std::unique_ptr<c_WzDbClassDefinition> definition(new c_WzDbClassDefinition);
  definition->SetName("xmlimport");
  for (const s_propval* record : m_Row)
  {
    auto* property = new c_WzDbProperty;
    property->SetPropName(record->m_Name);
    property->SetValueType(c_WzDbValue::e_StringU8);
    definition->AddPropDefintion(property, false);
  }
  m_Class = std::move(definition);
  return m_Class.get();
}

const c_WzDbProperty* c_WzDbReaderXml::GetWzDbProperty(int i) const
{
  const c_WzDbClassDefinition* definition = GetWzDbClass();
  // The index is checked against the cached definition, which can differ from the current row's
  // columns.
  if (!definition || i < 0 || i >= definition->GetProperties()->GetCount())
    return nullptr;
  return definition->GetProperties()->Get(i);
}

const c_WzDbProperty* c_WzDbReaderXml::GetWzDbProperty(const char* name) const
{
  const c_WzDbClassDefinition* definition = GetWzDbClass();
  return definition && name ? definition->FindProperty(name) : nullptr;
}
