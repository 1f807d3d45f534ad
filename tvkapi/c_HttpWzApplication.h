// c_HttpWzApplication: the requests on a server application as a whole: the
// list of tables the caller may read, and, for callers with the admin right,
// creating and dropping tables. Each call makes one HTTP request; failures
// throw c_WzException as c_HttpWzTable's calls do.
#pragma once

#include <tvkapi/TvkExport.h>
#include <tvkapi/c_TvkCredentials.h>
#include <tvkapi/c_TvkHttpOptions.h>
#include <tvkapi/c_WzURI.h>

#include <string>
#include <vector>

namespace tvkapi
{
class c_TvkTable;
class c_TvkTableVector;

class TVKAPI_API c_HttpWzApplication
{
public:
  // `credentials` may be null (no Authorization); it is copied.
  c_HttpWzApplication(const c_WzURI& application, const c_TvkCredentials* credentials);
  c_HttpWzApplication(const c_WzURI& application, const c_TvkCredentials* credentials,
                      const c_TvkHttpOptions& options);
  c_HttpWzApplication(const c_HttpWzApplication&) = delete;
  c_HttpWzApplication& operator=(const c_HttpWzApplication&) = delete;
  ~c_HttpWzApplication();

  void SetOptions(const c_TvkHttpOptions& options) { m_Options = options; }
  const c_TvkHttpOptions& GetOptions() const { return m_Options; }

  // Replaces `out` with the names of the tables the caller may read, sorted.
  void GetTableNames(std::vector<std::string>& out);
  // Creates a table from `definition` (name, columns with type and flags,
  // identity columns, default geometry column); appends the new table's
  // description to `created` when not null. 409 when the table exists, 400
  // for a definition the server refuses.
  void CreateTable(const c_TvkTable& definition, c_TvkTableVector* created);
  // Drops the named table with its rows. 404 when there is no such table.
  void DropTable(const std::string& name);

private:
  c_WzURI m_Application;
  c_TvkCredentials m_Credentials;
  c_TvkHttpOptions m_Options;
};
}  // namespace tvkapi
