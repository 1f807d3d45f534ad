// Parsing XML documents without DTDs into a POCO DOM.
#include "internal/WzXmlDocument.h"

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/DOMBuilder.h>
#include <Poco/DOM/Document.h>
#include <Poco/Exception.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>

#include <istream>

namespace wzdb_xml
{
namespace
{
using Poco::XML::XMLString;

// Builds the DOM as POCO's builder does, but stops at a DOCTYPE before its
// internal subset is read (so no entity is ever declared, let alone
// expanded or fetched) and at an element nested too deep.
class c_NoDtdBuilder : public Poco::XML::DOMBuilder
{
public:
  c_NoDtdBuilder(Poco::XML::XMLReader& reader, const char* countedName, int& count)
      : DOMBuilder(reader), m_CountedName(countedName), m_Count(count)
  {
  }

protected:
  void startDTD(const XMLString&, const XMLString&, const XMLString&) override
  {
    throw Poco::XML::SAXNotSupportedException("document type declarations are refused");
  }
  void startElement(const XMLString& uri, const XMLString& localName, const XMLString& qname,
                    const Poco::XML::Attributes& attributes) override
  {
    if (++m_Depth > kMaxXmlDepth)
      throw Poco::XML::SAXNotSupportedException("elements nested too deep");
    if (m_CountedName && qname == m_CountedName)
      ++m_Count;
    DOMBuilder::startElement(uri, localName, qname, attributes);
  }
  void endElement(const XMLString& uri, const XMLString& localName,
                  const XMLString& qname) override
  {
    --m_Depth;
    DOMBuilder::endElement(uri, localName, qname);
  }

private:
  int m_Depth = 0;
  const char* m_CountedName;
  int& m_Count;
};
}  // namespace

Poco::XML::Document* ParseDocument(std::istream& in, const char* countedName, int& count)
{
  count = 0;
  try
  {
    Poco::XML::SAXParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACE_PREFIXES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
    c_NoDtdBuilder builder(parser, countedName, count);
    Poco::XML::InputSource source(in);
    return builder.parse(&source);
  }
  catch (...)
  {
    return nullptr;
  }
}
}  // namespace wzdb_xml
