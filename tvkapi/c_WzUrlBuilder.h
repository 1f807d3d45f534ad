// c_WzUrlBuilder: the addresses below a server application's address. A
// table's address is the application address, "/tables/" and the table name
// percent-encoded (every byte but letters, digits and "-._~"; the dots too in
// a name made only of dots), so any name stays one path segment.
#pragma once

#include <tvkapi/TvkExport.h>
#include <tvkapi/c_WzURI.h>

#include <string>

namespace tvkapi
{
class TVKAPI_API c_WzUrlBuilder
{
public:
  // Keeps a copy of the application address (slashes at its end are dropped
  // when addresses are built).
  explicit c_WzUrlBuilder(const c_WzURI& application);
  ~c_WzUrlBuilder();

  // Writes the address of the named table into `out`.
  void GetUrlWzTable(const std::string& table, c_WzURI& out) const;
  // Writes the address of the table list into `out`.
  void GetUrlWzTables(c_WzURI& out) const;

  // Appends `text` percent-encoded as one path segment.
  static void AppendPathSegment(const std::string& text, std::string& out);

private:
  std::string GetBase() const;

  c_WzURI m_Application;
};
}  // namespace tvkapi
