// Batch and feature texts read with POCO's SAX parser into rows of values.
#include "FeatureText.h"

#include "RequestError.h"
#include "ValueText.h"

#include <Poco/Exception.h>
#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/DefaultHandler.h>
#include <Poco/SAX/LexicalHandler.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>

namespace WzServe
{
namespace
{
bool IsBlankText(const std::string& text)
{
  // Only space, tab, CR and LF count as blank.
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
      return false;
  return true;
}

// The parser's states: where in the document the reader is.
enum e_State
{
  e_Start,     // before the root element
  e_Batch,     // inside <fbatch>
  e_Names,     // inside <fp>
  e_Name,      // inside <n>
  e_Rows,      // inside <fvalues>
  e_Row,       // inside <fv>
  e_Value,     // inside <v>
  e_Feature,   // inside <Feature>
  e_Property,  // inside <Property>
  e_PropName,  // inside <Name>
  e_PropValue, // inside <Value>
  e_Done       // after the root element
};

// Builds `m_Out` as the parse runs: a batch is <fp> with one <n> per column, then <fvalues> with
// one <fv> of <v> cells per row; a feature is <Property> elements, each a <Name> and at most one
// <Value>. Since the SAX parser enforces matching end tags, endElement goes by the state alone,
// not by the tag name. Every error throws at once, ending the parse.
class c_FeatureHandler : public Poco::XML::DefaultHandler, public Poco::XML::LexicalHandler
{
public:
  c_FeatureHandler(const c_TableDef& def, s_RowBatch& out, bool featureOnly)
      : m_Def(def), m_Out(out), m_FeatureOnly(featureOnly)
  {
  }

  // A DTD may declare entities that expand without bound: none is read.
  void startDTD(const Poco::XML::XMLString&, const Poco::XML::XMLString&,
                const Poco::XML::XMLString&) override
  {
    ThrowBadRequest("XML: a document type declaration (DTD) is not accepted");
  }
  void endDTD() override {}
  void startEntity(const Poco::XML::XMLString&) override {}
  void endEntity(const Poco::XML::XMLString&) override {}
  void startCDATA() override {}
  void endCDATA() override {}
  void comment(const Poco::XML::XMLChar[], int, int) override {}

  Poco::XML::InputSource* resolveEntity(const Poco::XML::XMLString*,
                                        const Poco::XML::XMLString&) override
  {
    ThrowBadRequest("XML: external entities are not accepted");
  }
  void unparsedEntityDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString*,
                          const Poco::XML::XMLString&, const Poco::XML::XMLString&) override
  {
    ThrowBadRequest("XML: entity declarations are not accepted");
  }
  void notationDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString*,
                    const Poco::XML::XMLString*) override
  {
    ThrowBadRequest("XML: notation declarations are not accepted");
  }
  void skippedEntity(const Poco::XML::XMLString& name) override
  {
    ThrowBadRequest("XML: entity '" + name + "' is not accepted");
  }
  void processingInstruction(const Poco::XML::XMLString&, const Poco::XML::XMLString&) override
  {
    ThrowBadRequest("XML: processing instructions are not accepted");
  }

  void startElement(const Poco::XML::XMLString&, const Poco::XML::XMLString& localName,
                    const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes) override
  {
    // With namespace processing off, the raw tag name arrives in qname.
    const std::string& name = qname.empty() ? localName : qname;
    // Text gathered since the previous tag belongs to the enclosing container and must be blank;
    // it is then discarded so the new element starts with empty text.
    CheckText();
    m_Text.clear();
    // Attributes are checked on every element, so any attribute other than n on <v> ends the
    // parse.
    const bool nullMark = ReadNullMark(name, attributes);
    switch (m_State)
    {
    case e_Start:
      // An insert read accepts either root; a feature read accepts only <Feature>, which is always
      // one row.
      if (name == "fbatch" && !m_FeatureOnly)
      {
        m_State = e_Batch;
      }
      else if (name == "Feature")
      {
        m_State = e_Feature;
        m_Out.rowCount = 1;
      }
      else
        Unexpected(name, m_FeatureOnly ? "<Feature>" : "<fbatch> or <Feature>");
      return;
    case e_Batch:
      // <fp> must come once and first, <fvalues> once after it; the seen flags refuse repeats and
      // the wrong order.
      if (name == "fp" && !m_SeenNames)
      {
        m_SeenNames = true;
        m_State = e_Names;
      }
      else if (name == "fvalues" && m_SeenNames && !m_SeenRows)
      {
        m_SeenRows = true;
        m_State = e_Rows;
      }
      else
      {
        Unexpected(name, m_SeenNames ? "<fvalues>" : "<fp>");
      }
      return;
    case e_Names:
      if (name != "n")
        Unexpected(name, "<n>");
      m_State = e_Name;
      return;
    case e_Rows:
      if (name != "fv")
        Unexpected(name, "<fv>");
      // m_Row counts from 1 for messages; rowCount grows with each <fv> before its values are
      // checked.
      ++m_Row;
      ++m_Out.rowCount;
      m_ValueIndex = 0;
      m_State = e_Row;
      return;
    case e_Row:
      if (name != "v")
        Unexpected(name, "<v>");
      // Refused at the first <v> past the column count, before any cell is added, so the cells
      // never run ahead of the columns.
      if (m_ValueIndex >= m_Out.columns.size())
        ThrowBadRequest("batch: row " + std::to_string(m_Row) + " has more values than the " +
                        std::to_string(m_Out.columns.size()) + " names");
      m_Null = nullMark;
      m_State = e_Value;
      return;
    case e_Feature:
      if (name != "Property")
        Unexpected(name, "<Property>");
      // Each <Property> starts without a column; its <Name> must come first, then at most one
      // <Value>.
      m_PropColumn = -1;
      m_PropHasValue = false;
      m_State = e_Property;
      return;
    case e_Property:
      if (name == "Name" && m_PropColumn < 0)
        m_State = e_PropName;
      else if (name == "Value" && m_PropColumn >= 0 && !m_PropHasValue)
        m_State = e_PropValue;
      else
        Unexpected(name, m_PropColumn < 0 ? "<Name>" : "<Value> or </Property>");
      return;
    default:
      // The leaf states (<n>, <v>, <Name>, <Value>) and e_Done allow no child element.
      Unexpected(name, "no element");
    }
  }

  void endElement(const Poco::XML::XMLString&, const Poco::XML::XMLString&,
                  const Poco::XML::XMLString&) override
  {
    // In a leaf state CheckText lets the text through, since it is the value.
    CheckText();
    switch (m_State)
    {
    case e_Name:
      AddColumn(m_Text, "batch");
      m_State = e_Names;
      break;
    case e_Names:
      if (m_Out.columns.empty())
        ThrowBadRequest("batch: <fp> names no column");
      m_State = e_Batch;
      break;
    case e_Value:
    {
      // Cells are stored row by row, k-th cell of a row for the k-th named column: with 3 names,
      // row 2's second value is cells[4].
      const size_t k = m_ValueIndex++;
      m_Out.cells.emplace_back();
      s_Value& cell = m_Out.cells.back();
      // With n="1" the cell stays as default-constructed, and only blank text may come with it.
      if (m_Null)
      {
        if (!IsBlankText(m_Text))
          ThrowBadRequest("batch: a null value (n=\"1\") in row " + std::to_string(m_Row) +
                          " holds text");
      }
      else
      {
        // m_Out.columns holds table column indexes stored by AddColumn, so this picks the named
        // column's definition; " in row N" is handed along as context.
        ReadValueText(m_Def.columns[m_Out.columns[k]], m_Text, cell,
                      " in row " + std::to_string(m_Row));
      }
      m_State = e_Row;
      break;
    }
    case e_Row:
      // The count is checked again at </fv>, so short rows are refused too.
      if (m_ValueIndex != m_Out.columns.size())
        ThrowBadRequest("batch: row " + std::to_string(m_Row) + " has " +
                        std::to_string(m_ValueIndex) + " values for " +
                        std::to_string(m_Out.columns.size()) + " names");
      m_State = e_Rows;
      break;
    case e_Rows:
    case e_Batch:
      // Closing </fvalues> returns to e_Batch, and closing </fbatch> needs a <fvalues> seen; a
      // batch with no <fv> rows passes with zero rows.
      if (m_State == e_Batch && !m_SeenRows)
        ThrowBadRequest("batch: no <fvalues>");
      m_State = m_State == e_Rows ? e_Batch : e_Done;
      break;
    case e_PropName:
      m_PropColumn = AddColumn(m_Text, "feature");
      m_State = e_Property;
      break;
    case e_PropValue:
      m_PropHasValue = true;
      // The value goes to the cell AddColumn appended for this property's <Name>, which is still
      // the last cell.
      ReadValueText(m_Def.columns[m_PropColumn], m_Text, m_Out.cells.back(), "");
      m_State = e_Property;
      break;
    case e_Property:
      // A property with a name but no <Value> keeps its default cell.
      if (m_PropColumn < 0)
        ThrowBadRequest("feature: a <Property> without <Name>");
      m_State = e_Feature;
      break;
    case e_Feature:
      m_State = e_Done;
      break;
    default:
      break;
    }
    // Text after an end tag is gathered anew for the parent's blank check.
    m_Text.clear();
  }

  void characters(const Poco::XML::XMLChar ch[], int start, int length) override
  {
    // The parser may deliver one text in several pieces, so they are appended.
    m_Text.append(ch + start, static_cast<size_t>(length));
  }
  void ignorableWhitespace(const Poco::XML::XMLChar[], int, int) override {}

  void endDocument() override
  {
    // Reached with the root still open when the text stops early.
    if (m_State != e_Done)
      ThrowBadRequest("XML: the document ends early");
  }

private:
  [[noreturn]] void Unexpected(const std::string& name, const char* expected)
  {
    // Names in messages are cut to 40 characters.
    ThrowBadRequest("XML: unexpected element <" + name.substr(0, 40) + ">, expected " +
                    expected);
  }

  // Text between elements of a container must be blank.
  void CheckText()
  {
    if (m_State == e_Name || m_State == e_Value || m_State == e_PropName ||
        m_State == e_PropValue)
      return;
    if (!IsBlankText(m_Text))
      ThrowBadRequest("XML: unexpected text between elements");
  }

  bool ReadNullMark(const std::string& element, const Poco::XML::Attributes& attributes)
  {
    bool nullMark = false;
    for (int i = 0; i < attributes.getLength(); ++i)
    {
      const std::string& attribute = attributes.getQName(i);
      if (element == "v" && attribute == "n")
      {
        const std::string& value = attributes.getValue(i);
        // Only "1" and "0" are accepted; a repeated n is read again and the last one decides.
        if (value != "1" && value != "0")
          ThrowBadRequest("batch: the attribute n of <v> must be 1 (null) or 0");
        nullMark = value == "1";
      }
      else
      {
        ThrowBadRequest("XML: unexpected attribute " + attribute.substr(0, 40) + " of <" +
                        element.substr(0, 40) + ">");
      }
    }
    return nullMark;
  }

  // A named column: known, not named before. For a feature the row's cell
  // is added too (null until a <Value> fills it).
  int AddColumn(const std::string& name, const char* what)
  {
    // The name must name a table column; the duplicate check walks the columns named so far.
    int column = m_Def.FindColumn(name);
    if (column < 0)
      ThrowBadRequest(std::string(what) + ": unknown column \"" + name.substr(0, 255) + "\"");
    for (int k : m_Out.columns)
      if (k == column)
        ThrowBadRequest(std::string(what) + ": column \"" + m_Def.columns[column].name +
                        "\" is named twice");
    m_Out.columns.push_back(column);
    // Only the feature path adds a cell here; batch cells are made per <v>.
    if (m_State == e_PropName)
      m_Out.cells.emplace_back();
    return column;
  }

  const c_TableDef& m_Def;
  s_RowBatch& m_Out;
  const bool m_FeatureOnly;
  e_State m_State = e_Start;
  std::string m_Text;
  bool m_SeenNames = false;
  bool m_SeenRows = false;
  bool m_Null = false;
  size_t m_Row = 0;
  size_t m_ValueIndex = 0;
  int m_PropColumn = -1;
  bool m_PropHasValue = false;
};

void Read(std::string_view xml, const c_TableDef& def, s_RowBatch& out, bool featureOnly)
{
  // `out` is reset first, so after an error it holds only what was read before the failure.
  out.columns.clear();
  out.cells.clear();
  out.rowCount = 0;
  c_FeatureHandler handler(def, out, featureOnly);
  Poco::XML::SAXParser parser;
  // Namespace processing off keeps prefixed names as plain text, which must then match the
  // expected names exactly; external entities are never fetched.
  parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
  parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACE_PREFIXES, false);
  parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
  parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
  parser.setContentHandler(&handler);
  // One handler takes every role, the lexical one included, so DTD, entity and instruction
  // callbacks reach its refusals.
  parser.setDTDHandler(&handler);
  parser.setEntityResolver(&handler);
  parser.setErrorHandler(&handler);
  parser.setProperty(Poco::XML::XMLReader::PROPERTY_LEXICAL_HANDLER,
                     static_cast<Poco::XML::LexicalHandler*>(&handler));
  try
  {
    parser.parseMemoryNP(xml.data(), xml.size());
  }
  catch (const c_RequestError&)
  {
    // The handler's own request errors pass unchanged; other parser errors become a bad request,
    // their message cut to 200 characters.
    throw;
  }
  catch (const Poco::Exception& e)
  {
    ThrowBadRequest("XML: " + e.message().substr(0, 200));
  }
}
}  // namespace

void ReadInsertText(std::string_view xml, const c_TableDef& def, s_RowBatch& out)
{
  // Insert texts accept a batch or a single feature.
  Read(xml, def, out, false);
}

void ReadFeatureText(std::string_view xml, const c_TableDef& def, s_RowBatch& out)
{
  // Feature texts accept only a single <Feature> root.
  Read(xml, def, out, true);
}
}  // namespace WzServe
