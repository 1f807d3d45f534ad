/*
 * Turns the table calls into requests on the table's address. Queries, updates and deletes send a
 * JSON object built by hand with the small append helpers, inserts send the caller's XML text
 * unchanged, and a describe sends a bare GET. Query and Insert_Xml hand the exchange to OpenRows
 * and return its reader. Update and delete parse an affected count and a version from a JSON
 * answer. Each call opens its own exchange, so between calls an object keeps only its address,
 * credentials and options.
 */
#include "c_HttpWzTable.h"

#include "c_TvkEnvelope.h"
#include "c_TvkInSelectDesc.h"
#include "c_TvkTableReader.h"
#include "c_TvkTableVector.h"
#include "c_WzException.h"
#include "internal/TvkJson.h"
#include "internal/TvkRequest.h"

#include <memory>

namespace tvkapi
{
namespace
{
using internal::c_TvkHttpExchange;
using internal::kJsonMediaType;
using internal::OpenRows;
using internal::ReadJsonAnswer;
namespace TvkJson = internal::TvkJson;

std::unique_ptr<c_TvkHttpExchange> Send(const c_WzURI& table, const c_TvkCredentials& credentials,
                                        const c_TvkHttpOptions& options, const char* method,
                                        const char* suffix, const char* contentType,
                                        const std::string& body)
{
  return internal::SendRequest(table, credentials, options, method, suffix, contentType, body);
}

// Writes the quoted key and colon, with a comma first unless `out` holds only the opening brace.
// For "{" (size 1) nothing comes first; once a member follows it, the next key gets a comma. The
// rule depends on every object starting with a single "{".
void AppendKey(std::string& out, const char* key)
{
  if (out.size() > 1)
    out += ',';
  out += '"';
  out += key;
  out += "\":";
}

void AppendTextMember(std::string& out, const char* key, const std::string& value)
{
  AppendKey(out, key);
  TvkJson::AppendString(out, value);
}

void AppendEnvelopeMember(std::string& out, const char* key, const c_TvkEnvelope* envelope)
{
  // Null and unset envelopes add nothing, so the body carries no envelope member at all rather
  // than an empty box.
  if (envelope == nullptr || !envelope->IsSet())
    return;
  AppendKey(out, key);
  TvkJson::AppendEnvelope(out, *envelope);
}

s_TvkWriteResult ReadWriteResult(c_TvkHttpExchange& exchange, const c_TvkHttpOptions& options)
{
  // Both fields stay zero until ReadWriteAnswer fills them from the one JSON answer.
  s_TvkWriteResult result;
  TvkJson::ReadWriteAnswer(ReadJsonAnswer(exchange, options), result.m_Affected,
                           result.m_Version);
  return result;
}
}  // namespace

c_HttpWzTable::c_HttpWzTable(const c_WzURI& table, const c_TvkCredentials* credentials)
    : c_HttpWzTable(table, credentials, c_TvkHttpOptions())
{
}

c_HttpWzTable::c_HttpWzTable(const c_WzURI& table, const c_TvkCredentials* credentials,
                             const c_TvkHttpOptions& options)
    : m_Table(table), m_Options(options)
{
  if (credentials != nullptr)
    m_Credentials = *credentials;
}

c_HttpWzTable::~c_HttpWzTable() = default;

void c_HttpWzTable::GetWzTable(c_TvkTableVector& out)
{
  // The empty suffix sends the GET to the table's own address.
  auto exchange = Send(m_Table, m_Credentials, m_Options, "GET", "", nullptr, std::string());
  TvkJson::ReadTablesAnswer(ReadJsonAnswer(*exchange, m_Options), out);
}

c_TvkTableReader* c_HttpWzTable::Query(const c_TvkEnvelope* envelope, const std::string& geometry,
                                       const std::string& filter, const std::string& columns,
                                       int limit, bool embedTable, const std::string& orderBy,
                                       int offset, const c_TvkInSelectDesc* inSelect)
{
  std::string body = "{";
  AppendEnvelopeMember(body, "envelope", envelope);
  // Geometry is the one text left out when empty; filter, columns and orderBy are always sent,
  // even when empty.
  if (!geometry.empty())
    AppendTextMember(body, "geometry", geometry);
  AppendTextMember(body, "filter", filter);
  AppendTextMember(body, "columns", columns);
  AppendKey(body, "limit");
  // Every negative limit is sent as -1, so -5 and -1 give the same body, while 0 is sent as 0;
  // offset below follows the same rule.
  TvkJson::AppendNumber(body, static_cast<int64_t>(limit < 0 ? -1 : limit));
  AppendKey(body, "offset");
  TvkJson::AppendNumber(body, static_cast<int64_t>(offset < 0 ? -1 : offset));
  AppendKey(body, "embedTable");
  body += embedTable ? "true" : "false";
  AppendTextMember(body, "orderBy", orderBy);
  if (inSelect != nullptr && inSelect->IsDef())
  {
    AppendKey(body, "inSelect");
    // The sub-object is built in its own string that starts at "{", so its first member gets no
    // comma from AppendKey's size check, even though `body` already holds members.
    std::string sub = "{";
    AppendTextMember(sub, "column", inSelect->m_Column);
    AppendTextMember(sub, "table", inSelect->m_Table);
    AppendTextMember(sub, "tableColumn", inSelect->m_TableColumn);
    AppendTextMember(sub, "filter", inSelect->m_FilterSql);
    AppendTextMember(sub, "geomColumn", inSelect->m_GeomColumn);
    // The address of a member is never null, so only IsSet decides whether the sub-select carries
    // a box.
    AppendEnvelopeMember(sub, "envelope", &inSelect->m_Envelope);
    AppendTextMember(sub, "orderBy", inSelect->m_OrderBy);
    AppendTextMember(sub, "columns", inSelect->m_ColumnList);
    sub += '}';
    body += sub;
  }
  body += '}';
  return OpenRows(Send(m_Table, m_Credentials, m_Options, "POST", "/query", kJsonMediaType, body));
}

c_TvkTableReader* c_HttpWzTable::Insert_Xml(std::string& xml)
{
  // The XML text goes out unchanged with the XML media type, with no JSON wrapping, unlike update.
  return OpenRows(
      Send(m_Table, m_Credentials, m_Options, "POST", "/insert", internal::kXmlMediaType, xml));
}

s_TvkWriteResult c_HttpWzTable::Update_Xml(std::string& feature, const c_TvkEnvelope* envelope,
                                           const std::string& filter)
{
  std::string body = "{";
  // The feature text travels as a JSON string member, not as an XML body.
  AppendTextMember(body, "feature", feature);
  AppendEnvelopeMember(body, "envelope", envelope);
  AppendTextMember(body, "filter", filter);
  body += '}';
  auto exchange = Send(m_Table, m_Credentials, m_Options, "POST", "/update", kJsonMediaType, body);
  return ReadWriteResult(*exchange, m_Options);
}

s_TvkWriteResult c_HttpWzTable::Delete(const c_TvkEnvelope* envelope, const std::string& filter)
{
  std::string body = "{";
  AppendEnvelopeMember(body, "envelope", envelope);
  AppendTextMember(body, "filter", filter);
  body += '}';
  auto exchange = Send(m_Table, m_Credentials, m_Options, "POST", "/delete", kJsonMediaType, body);
  return ReadWriteResult(*exchange, m_Options);
}
}  // namespace tvkapi
