// Parsing of XML documents from outside the library into a POCO DOM,
// refusing what could make a document reach beyond its own bytes or grow
// beyond them: any DOCTYPE (and with it every DTD, entity declaration and
// external entity), and elements nested deeper than kMaxXmlDepth.
#pragma once

#include <iosfwd>

namespace Poco
{
namespace XML
{
class Document;
}
}  // namespace Poco

namespace wzdb_xml
{
// Deeper documents are refused: the DOM's own walks and its destruction
// recurse once per level.
constexpr int kMaxXmlDepth = 256;

// The parsed document, holding one reference the caller releases; null when
// the bytes are not well-formed XML, carry a DOCTYPE, nest too deep or cannot
// be read (or memory runs out). `count` receives the number of elements named
// `countedName` (counted while parsing, so that a caller need not walk the
// tree for it). Throws nothing.
Poco::XML::Document* ParseDocument(std::istream& in, const char* countedName, int& count);
}  // namespace wzdb_xml
