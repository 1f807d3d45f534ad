// c_HttpWzTable: the requests on one remote table. Each call makes one HTTP
// request (its own connection) to the table's address; an object may make
// several calls one after the other. Every failure throws c_WzException:
// the HTTP status with the server's message, or a client code (refused
// connection, time-out, broken or malformed answer, unusable address, TLS).
//
// Filter texts, column lists and order texts go to the server as they are,
// inside JSON strings: the server parses them with its own grammar and binds
// every value, so nothing a caller passes is spliced into SQL.
#pragma once

#include <tvkapi/TvkExport.h>
#include <tvkapi/c_TvkCredentials.h>
#include <tvkapi/c_TvkHttpOptions.h>
#include <tvkapi/c_WzURI.h>

#include <cstdint>
#include <string>

namespace tvkapi
{
class c_TvkEnvelope;
class c_TvkInSelectDesc;
class c_TvkTableReader;
class c_TvkTableVector;

// What an update or delete did.
struct s_TvkWriteResult
{
  int64_t m_Affected = 0;  // rows changed or removed
  int64_t m_Version = 0;   // the table's version afterwards
};

class TVKAPI_API c_HttpWzTable
{
public:
  // `credentials` may be null (no Authorization); it is copied.
  c_HttpWzTable(const c_WzURI& table, const c_TvkCredentials* credentials);
  c_HttpWzTable(const c_WzURI& table, const c_TvkCredentials* credentials,
                const c_TvkHttpOptions& options);
  c_HttpWzTable(const c_HttpWzTable&) = delete;
  c_HttpWzTable& operator=(const c_HttpWzTable&) = delete;
  ~c_HttpWzTable();

  void SetOptions(const c_TvkHttpOptions& options) { m_Options = options; }
  const c_TvkHttpOptions& GetOptions() const { return m_Options; }
  const c_WzURI& GetTableUri() const { return m_Table; }

  // Appends the table's description to `out` (the server answers with one).
  void GetWzTable(c_TvkTableVector& out);

  // Rows of the table. Every argument restricts or shapes the answer:
  //   envelope    null or not set: no box; else rows whose default geometry
  //               meets the box
  //   geometry    WKT; empty: none; else rows whose geometry intersects it
  //   filter      filter text; empty: all rows
  //   columns     comma-separated column names; empty: all columns
  //   limit       most rows to return; negative: no limit
  //   embedTable  the reader also carries the table description
  //   orderBy     "a DESC, b"; empty: the server's order
  //   offset      rows to skip first; negative: none
  //   inSelect    null or not IsDef(): none
  // Returns a reader the caller owns (never null); the server's refusal of
  // any argument (unknown column, bad filter) throws its status (400).
  c_TvkTableReader* Query(const c_TvkEnvelope* envelope, const std::string& geometry,
                          const std::string& filter, const std::string& columns, int limit,
                          bool embedTable, const std::string& orderBy, int offset,
                          const c_TvkInSelectDesc* inSelect);

  // Inserts the rows of a batch text ("<fbatch>...") or one feature text
  // ("<Feature>..."), all or none. Returns a reader (caller owns) over the
  // inserted rows with every column, generated keys filled, and the table
  // description.
  c_TvkTableReader* Insert_Xml(std::string& xml);

  // Sets the feature text's values on the rows within `envelope` (null or
  // not set: no box) that match `filter` (empty: every row).
  s_TvkWriteResult Update_Xml(std::string& feature, const c_TvkEnvelope* envelope,
                              const std::string& filter);

  // Removes the rows within `envelope` that match `filter` (empty: every
  // row).
  s_TvkWriteResult Delete(const c_TvkEnvelope* envelope, const std::string& filter);

private:
  c_WzURI m_Table;
  c_TvkCredentials m_Credentials;
  c_TvkHttpOptions m_Options;
};
}  // namespace tvkapi
