// c_WzDbReaderXml: a reader over an XML feature set (the document
// c_WzDbReaderToXML writes), parsed into a POCO DOM. Every column is text
// (e_StringU8); the typed getters read the text: numbers with POCO's number
// parser (',' as thousands separator), date-times in either text form with
// their seconds whole, geometries as WKT. Exact texts and the rounded ones of
// older writers read alike.
//
// Documents from outside are parsed without DTD: a DOCTYPE (and so every
// entity declaration, external entity and entity expansion) is refused, as
// are elements nested more than 256 deep. The open calls answer false for
// such documents, for malformed XML, unreadable files and documents without
// exactly one "FeatureSet" holding a "Features" element; no exception leaves
// the reader (allocation failures aside).
//
// Each row carries its own column names: the "Property" children of one
// "Feature" that have a "Name" child, in document order; a missing "Value"
// gives a null value. Column names compare exactly. An index outside the
// current row addresses an empty, null value (GetPropertyName gives null).
// Pointers returned by the getters stay valid until the next ReadNext or the
// next call for the same column. The DOM holds the whole document: memory
// grows with the document, not only with one row. One thread at a time.
#pragma once

#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/platform/WzExport.h>

#include <iosfwd>
#include <memory>
#include <vector>

namespace Poco
{
namespace XML
{
class Document;
class Element;
}  // namespace XML
}  // namespace Poco

class c_WzDbClassDefinition;
class c_WzDbProperty;

class WZDB_API c_WzDbReaderXml : public c_WzDbReader
{
public:
  // One value of the current row with its cached conversions.
  struct s_propval;

  // A new reader without a document; the caller owns it.
  static c_WzDbReaderXml* Create();
  ~c_WzDbReaderXml() override;

  // Parses the file (a UTF-8 path) and opens it as Open_FromXmlDoc does;
  // false when the path names no readable file or the document is refused.
  bool Open_FromFile(const char* path);
  // Parses the stream and opens the document.
  bool Open_FromStream(std::istream& in);
  // Opens a parsed document, holding a reference of its own (the caller
  // keeps and releases its own): exactly one "FeatureSet" element, the first
  // "Features" element at any depth below it, its first "Feature" child as
  // the first row. Forgets any earlier document and position first; false
  // (no rows) when the document has no such feature set.
  bool Open_FromXmlDoc(Poco::XML::Document* document);

  // The first row right after opening, then each following "Feature"
  // sibling; false at the end.
  bool ReadNext() const override;
  // Forgets the current feature (the document stays until the reader is
  // destroyed or opened again); true.
  bool CloseReader() const override;

  int GetPropertyCount() const override;
  // The value's name; null for an index outside the row.
  const char* GetPropertyName(int i) const override;
  // The first value with exactly that name; -1 when none.
  int GetPropertyIndex(const char* name) const override;
  int GetPropertyIndex(const std::string& name) const override;
  // Always e_StringU8.
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override;
  // e_StringU8, or e_Null for a null value.
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override;
  bool IsNull(int i) const override;
  long long GetDataEpochTime() const override;

  // The value's text (empty for a null value).
  const char* GetStringU8(int i) const override;
  const wchar_t* GetStringU16(int i) const override;
  // "1", "true" or "TRUE".
  bool GetBoolean(int i) const;
  // Hexadecimal text below 256; 0 otherwise.
  unsigned char GetByte(int i) const;
  // Decimal integers with ',' as thousands separator; 0 when the text does
  // not read (GetInt16 keeps the low 16 bits of a 32-bit reading).
  short int GetInt16(int i) const;
  int GetInt32(int i) const override;
  long long GetInt64(int i) const override;
  // '.' as decimal point, ',' as thousands separator, and the "inf", "-inf"
  // and "nan" of exact texts; 0 when the text does not read.
  double GetDouble(int i) const override;
  float GetSingle(int i) const;
  // The date-time of either text form (the seconds read whole); null when
  // the value is null or nothing of it reads.
  const c_WzDbDateTime* GetDateTime(int i) const override;
  // GetDateTime in the ISO-like text form; null as GetDateTime.
  const char* GetDateTimeText(int i) const override;
  // The geometry of the WKT text; the null geometry for an empty or
  // unreadable text.
  const c_WzDbGeometry* GetGeometry(int i) const override;
  // The FGF bytes of GetGeometry; null (size 0) for the null geometry.
  const char* GetGeometryFgf(int i, int& size) const override;
  // Always null with size 0.
  const void* GetBlob(int i, unsigned int& size) const override;

  // The class "xmlimport" built from the row current at the first request:
  // one e_StringU8 property per value, in order. Later requests give the same
  // definition, whatever columns later rows have. Null without a current row.
  // Owned by the reader, valid until it is opened again or destroyed.
  const c_WzDbClassDefinition* GetWzDbClass() const;
  // A property of that class by position or by name (ignoring letter case);
  // null when there is no class or no such property.
  const c_WzDbProperty* GetWzDbProperty(int i) const;
  const c_WzDbProperty* GetWzDbProperty(const char* name) const;

protected:
  c_WzDbReaderXml();

private:
  // Open_FromXmlDoc; `oneFeatureSet` tells that the document is known to
  // hold exactly one "FeatureSet" element.
  bool OpenDocument(Poco::XML::Document* document, bool oneFeatureSet);
  // Releases the document and the class, and forgets the position.
  void Reset();
  // The current feature's values become the row.
  void LoadRow() const;
  // The record of value i, or the empty spare record.
  s_propval& At(int i) const;

  Poco::XML::Document* m_Document;  // one reference held
  Poco::XML::Element* m_FeatureSet;
  Poco::XML::Element* m_Features;
  mutable Poco::XML::Element* m_Feature;  // the current row; null when none
  mutable bool m_FirstPending;            // the first row is loaded, not yet read
  mutable std::vector<s_propval*> m_Row;  // into m_Pool
  mutable std::vector<std::unique_ptr<s_propval>> m_Pool;
  std::unique_ptr<s_propval> m_Spare;
  mutable std::unique_ptr<c_WzDbClassDefinition> m_Class;
};
