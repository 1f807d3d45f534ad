/*
 * Wraps the requests on a server application as a whole. Each method builds a path under the
 * application address, sends one request through the shared request helper with the stored
 * credentials and options, and parses the JSON answer. The credentials are copied when the object
 * is built, so the caller's object may be discarded afterwards. Options can be replaced between
 * calls.
 */
#include "c_HttpWzApplication.h"

#include "c_TvkTable.h"
#include "c_TvkTableVector.h"
#include "c_WzUrlBuilder.h"
#include "internal/TvkJson.h"
#include "internal/TvkRequest.h"

namespace tvkapi
{
c_HttpWzApplication::c_HttpWzApplication(const c_WzURI& application,
                                         const c_TvkCredentials* credentials)
    : c_HttpWzApplication(application, credentials, c_TvkHttpOptions())
{
}

c_HttpWzApplication::c_HttpWzApplication(const c_WzURI& application,
                                         const c_TvkCredentials* credentials,
                                         const c_TvkHttpOptions& options)
    : m_Application(application), m_Options(options)
{
  // A null pointer leaves the default credentials, which hold no texts, so GetAuthorization has
  // nothing to send.
  if (credentials != nullptr)
    m_Credentials = *credentials;
}

c_HttpWzApplication::~c_HttpWzApplication() = default;

void c_HttpWzApplication::GetTableNames(std::vector<std::string>& out)
{
  auto exchange = internal::SendRequest(m_Application, m_Credentials, m_Options, "GET", "/tables",
                                        nullptr, std::string());
  // Parsing into a local list and swapping only afterwards leaves `out` unchanged when reading or
  // parsing throws.
  std::vector<std::string> names;
  internal::TvkJson::ReadTableNames(internal::ReadJsonAnswer(*exchange, m_Options), names);
  out.swap(names);
}

void c_HttpWzApplication::CreateTable(const c_TvkTable& definition, c_TvkTableVector* created)
{
  std::string body;
  internal::TvkJson::AppendTableDefinition(body, definition);
  auto exchange = internal::SendRequest(m_Application, m_Credentials, m_Options, "POST",
                                        "/admin/tables", internal::kJsonMediaType, body, 201);
  // The answer is read even when `created` is null; only its parsing into a description depends on
  // the caller.
  const std::string answer = internal::ReadJsonAnswer(*exchange, m_Options);
  if (created != nullptr)
    internal::TvkJson::ReadTablesAnswer(answer, *created);
}

void c_HttpWzApplication::DropTable(const std::string& name)
{
  std::string suffix = "/admin/tables/";
  // The name goes through AppendPathSegment rather than plain concatenation after
  // "/admin/tables/".
  c_WzUrlBuilder::AppendPathSegment(name, suffix);
  auto exchange = internal::SendRequest(m_Application, m_Credentials, m_Options, "DELETE", suffix,
                                        nullptr, std::string());
  // The answer is read and its text dropped.
  internal::ReadJsonAnswer(*exchange, m_Options);
}
}  // namespace tvkapi
