// c_WzDbReaderToXML: writes the rows of any reader as an XML feature set,
// the exchange document c_WzDbReaderXml reads:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <FeatureSet>
//   <Features>
//   <Feature><Property><Name>ID</Name><Value>7</Value></Property>...</Feature>
//   </Features>
//   </FeatureSet>
//
// One row per line, no whitespace inside a row, no final line feed. A null
// value has no <Value> element. Names and values are escaped ('&', '<', '>'
// as entities, a carriage return as "&#13;"; characters XML 1.0 cannot
// hold, such as most control characters and ill-formed UTF-8, become
// U+FFFD), so any reader gives a well-formed document. Values are written
// exactly (c_WzDbValue::AppendAsText_Exact): doubles and coordinates read
// back to the same doubles, geometries as exact WKT.
//
// The class has no state; its operations read the reader they are given
// (advancing it where said) and never throw except on allocation failure.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <string>

class c_WzDbProperty;
class c_WzDbReader;
class c_wzdbPropVector;

class WZDB_API c_WzDbReaderToXML
{
public:
  c_WzDbReaderToXML() = delete;

  // Appends a whole feature set to `out`: after ReadNext has been called
  // `skip` times (a reader that runs out then gives an empty set), the rows
  // ReadNext then reaches, at most `max` of them (all when `max` < 0); after
  // `max` rows the reader has been advanced once more. Each row holds the
  // given properties the reader has a column of, by name, in the vector's
  // order. Returns the number of rows written; -1 (nothing appended) for a
  // null reader or property vector.
  static int ToXml(c_WzDbReader* reader, const c_wzdbPropVector* properties, std::string& out,
                   int skip, int max);
  // Replaces `out` with one <Feature> element for the reader's current row.
  static void ToFeatureXML(c_WzDbReader* reader, const c_wzdbPropVector* properties,
                           std::string& out);
  // Replaces `out` with the text of column `index` read at the property's
  // declared type (the column's own when the property declares none), not
  // escaped: empty for a null value (or a null geometry), the exact text
  // form otherwise.
  static void GetPropertyAsString(c_WzDbReader* reader, int index, const c_WzDbProperty* property,
                                  std::string& out);
};
