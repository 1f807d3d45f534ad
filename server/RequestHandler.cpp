// Routing, credentials, rights, bodies and answers of every request.
#include "RequestHandler.h"

#include "FeatureText.h"
#include "JsonText.h"
#include "RequestBody.h"
#include "RequestError.h"
#include "RequestJson.h"
#include "RowStream.h"
#include "TableDef.h"
#include "Utf8Text.h"
#include "WriteRules.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace WzServe
{
namespace
{
using Poco::Net::HTTPRequest;
using Poco::Net::HTTPResponse;
using Poco::Net::HTTPServerRequest;
using Poco::Net::HTTPServerResponse;

// What is read and dropped of a body that is not used.
const int64_t kDrainBytes = 8 << 20;
// Together with kDrainBytes (8 MiB), this limits how long an error answer keeps the handler
// reading a body that will not be used.
const int kDrainSeconds = 2;

// What a path asks for.
struct s_Route
{
  enum e_Kind
  {
    e_ListTables,   // GET  /tables
    e_Describe,     // GET  /tables/<name>
    e_Query,        // POST /tables/<name>/query
    e_Insert,       // POST /tables/<name>/insert
    e_Update,       // POST /tables/<name>/update
    e_Delete,       // POST /tables/<name>/delete
    e_CreateTable,  // POST /admin/tables
    e_DropTable,    // DELETE /admin/tables/<name>
    e_ListUsers     // GET  /admin/users
  };
  // The route is only set to a kind once its method has matched.
  e_Kind kind = e_ListTables;
  std::string table;
  // Set by expect to the method that the matched path takes, even when the request used another
  // method.
  const char* method = "GET";
};

// Returns -1 for anything that is not a hex digit, so that PercentDecoded can refuse the escape.
int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Only %XX escapes are decoded; "+" stays as it is. For example "my%20t" becomes "my t". A decoded
// byte may be anything, including '/', so the result is checked afterwards by IsAcceptableName.
std::string PercentDecoded(const std::string& segment)
{
  std::string out;
  for (size_t i = 0; i < segment.size(); ++i)
  {
    if (segment[i] != '%')
    {
      out += segment[i];
      continue;
    }
    // Two characters must follow the '%'. "ab%4" and "%zz" both give 400.
    if (i + 2 >= segment.size() || HexValue(segment[i + 1]) < 0 ||
        HexValue(segment[i + 2]) < 0)
      ThrowBadRequest("the path holds a bad percent escape");
    out += static_cast<char>(HexValue(segment[i + 1]) * 16 + HexValue(segment[i + 2]));
    i += 2;
  }
  return out;
}

// Finds the route of a raw request target; throws 404 for an unknown path
// and 405 (the caller adds Allow) for a known path with another method.
s_Route FindRoute(const std::string& target, const std::string& basePath,
                  const std::string& method, std::string& allow)
{
  // Checked on the raw target before anything else, so a '?' or '#' anywhere gives 400 rather than
  // 404.
  if (target.find('?') != std::string::npos || target.find('#') != std::string::npos)
    ThrowBadRequest("query parameters are not part of the protocol");
  // With basePath "/db", the target "/dbx/tables" gives 404 here. The target "/db" alone passes
  // but produces no segments, so it gets 404 at the end.
  if (target.compare(0, basePath.size(), basePath) != 0 ||
      (target.size() > basePath.size() && target[basePath.size()] != '/'))
    throw c_RequestError(404, "no such path");
  std::vector<std::string> segments;
  size_t start = basePath.size();
  // Each segment runs from the slash at start to the next slash. With basePath "/db", the target
  // "/db/tables/t1/query" gives "tables", "t1" and "query". Empty middle segments are kept, so
  // "/db//tables" does not match any route.
  while (start < target.size())
  {
    size_t slash = target.find('/', start + 1);
    if (slash == std::string::npos)
      slash = target.size();
    segments.push_back(target.substr(start + 1, slash - start - 1));
    start = slash;
  }
  // Only one trailing empty segment is removed, so "/db/tables/" routes like "/db/tables" and
  // "/db/tables//" does not.
  if (!segments.empty() && segments.back().empty())
    segments.pop_back();  // a trailing slash

  s_Route route;
  // Records the single allowed method in `allow` before throwing. handleRequest then sends it as
  // the Allow header with the 405. The request's method is cut to 20 characters in the message.
  auto expect = [&](const char* wanted) {
    route.method = wanted;
    if (method != wanted)
    {
      allow = wanted;
      throw c_RequestError(405, "method " + method.substr(0, 20) + " is not allowed here");
    }
  };
  // A name that fails IsAcceptableName gets the same 404 as an unknown table, not a 400.
  auto tableName = [&](const std::string& segment) {
    std::string name = PercentDecoded(segment);
    if (!IsAcceptableName(name))
      throw c_RequestError(404, "no such table");
    return name;
  };
  if (segments.size() >= 1 && segments[0] == "tables")
  {
    if (segments.size() == 1)
    {
      expect("GET");
      route.kind = s_Route::e_ListTables;
      return route;
    }
    // The table segment is decoded and checked before the segment count and the method. A bad name
    // under /tables therefore gives 404 whatever follows it.
    route.table = tableName(segments[1]);
    if (segments.size() == 2)
    {
      expect("GET");
      route.kind = s_Route::e_Describe;
      return route;
    }
    if (segments.size() == 3)
    {
      const std::string& op = segments[2];
      if (op == "query" || op == "insert" || op == "update" || op == "delete")
      {
        expect("POST");
        route.kind = op == "query"    ? s_Route::e_Query
                     : op == "insert" ? s_Route::e_Insert
                     : op == "update" ? s_Route::e_Update
                                      : s_Route::e_Delete;
        return route;
      }
    }
  }
  // Any other count or operation under /tables falls through to here and ends in the 404 below.
  if (segments.size() >= 2 && segments[0] == "admin")
  {
    if (segments[1] == "tables" && segments.size() == 2)
    {
      expect("POST");
      route.kind = s_Route::e_CreateTable;
      return route;
    }
    if (segments[1] == "tables" && segments.size() == 3)
    {
      // Here too the name is checked before the method, so a bad name gives 404 even with a wrong
      // method.
      route.table = tableName(segments[2]);
      expect("DELETE");
      route.kind = s_Route::e_DropTable;
      return route;
    }
    if (segments[1] == "users" && segments.size() == 2)
    {
      expect("GET");
      route.kind = s_Route::e_ListUsers;
      return route;
    }
  }
  throw c_RequestError(404, "no such path");
}

// The media type of a Content-Type value, lower case, without parameters.
std::string MediaType(const std::string& contentType)
{
  // For example "Application/JSON ; charset=utf-8" becomes "application/json". Only trailing
  // spaces are trimmed.
  std::string type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && type.back() == ' ')
    type.pop_back();
  for (char& c : type)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type;
}

// The explicit length lets the connection be reused after a JSON answer.
void SendJson(HTTPServerResponse& response, int status, const std::string& body)
{
  response.setStatus(static_cast<HTTPResponse::HTTPStatus>(status));
  response.setContentType("application/json");
  response.setContentLength64(static_cast<Poco::Int64>(body.size()));
  response.sendBuffer(body.data(), body.size());
}

// Gives the same {"tables":[...]} shape as a list, here with one entry and its stamps.
std::string DescribeBody(const s_StoredTable& table, const s_TableStamps& stamps)
{
  std::string body = "{\"tables\":[";
  table.def.AppendJson(body, &stamps);
  body += "]}";
  return body;
}

// UTC time to the second, used only in the log line; gmtime_r fills a local struct.
std::string Timestamp()
{
  std::time_t now = std::time(nullptr);
  std::tm utc;
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The request work proper, once the route is known and the caller allowed.
class c_Work
{
public:
  // Holds only references, so it must not outlive the handleRequest call. bodyRead belongs to the
  // caller and tells its error path whether the body has been taken off the connection.
  c_Work(s_ServerContext& context, HTTPServerRequest& request, HTTPServerResponse& response,
         const s_Route& route, const s_Principal& who, bool& bodyRead)
      : m_Context(context), m_Request(request), m_Response(response), m_Route(route), m_Who(who),
        m_BodyRead(bodyRead)
  {
  }

  // Update and delete share one method; UpdateOrDelete tells them apart by the route kind.
  void Run()
  {
    switch (m_Route.kind)
    {
    case s_Route::e_ListTables:
      return ListTables();
    case s_Route::e_Describe:
      return Describe();
    case s_Route::e_Query:
      return Query();
    case s_Route::e_Insert:
      return Insert();
    case s_Route::e_Update:
    case s_Route::e_Delete:
      return UpdateOrDelete();
    case s_Route::e_CreateTable:
      return CreateTable();
    case s_Route::e_DropTable:
      return DropTable();
    case s_Route::e_ListUsers:
      return ListUsers();
    }
  }

private:
  c_TableStore& Store() { return *m_Context.store; }

  // Looked up on each call. The shared_ptr keeps the definition alive for the rest of the request
  // even if the store lets go of it.
  std::shared_ptr<const s_StoredTable> Table()
  {
    std::shared_ptr<const s_StoredTable> table = Store().FindTable(m_Route.table);
    if (!table)
      throw c_RequestError(404, "no table \"" + m_Route.table + "\"");
    return table;
  }

  // The body, once its media type is one of `types` (415 otherwise); an
  // empty body may come without a type.
  std::string Body(std::initializer_list<const char*> types)
  {
    const std::string type = MediaType(m_Request.getContentType());
    bool accepted = false;
    for (const char* t : types)
      accepted = accepted || type == t;
    // A request with no Content-Type and no pending body is accepted, for example a POST with
    // Content-Length 0. Its empty body then reads as an empty JSON object. The message names the
    // first type in `types`.
    if (!accepted && !(type.empty() && !HasPendingBody(m_Request)))
    {
      throw c_RequestError(415, "the body must be " + std::string(*types.begin()) + ", not \"" +
                                    type.substr(0, 60) + "\"");
    }
    // The type is checked before reading, so a 415 leaves the body unread and the error path
    // drains it.
    std::string body = ReadRequestBody(m_Request, m_Response, m_Context.config.maxBody,
                                       m_Context.config.requestTimeout);
    // This stays false when ReadRequestBody throws, so the error path can still drain what is
    // left.
    m_BodyRead = true;
    return body;
  }

  void ListTables()
  {
    std::string body = "{\"names\":[";
    bool first = true;
    for (const std::string& name : Store().ListTables())
    {
      // Tables the caller may not read are left out of the list rather than refused.
      if (!m_Who.CanRead(name))
        continue;
      if (!first)
        body += ',';
      first = false;
      AppendJsonString(body, name);
    }
    body += "]}";
    SendJson(m_Response, 200, body);
  }

  void Describe()
  {
    std::shared_ptr<const s_StoredTable> table = Table();
    SendJson(m_Response, 200, DescribeBody(*table, Store().GetStamps(*table)));
  }

  void Query()
  {
    // The body is read before the table lookup. A 404 for an unknown table therefore comes with
    // bodyRead set, and the connection can stay open.
    const std::string body = Body({"application/json"});
    std::shared_ptr<const s_StoredTable> table = Table();
    s_Query query;
    bool embedTable = false;
    ReadQueryRequest(body, *table, Store(), m_Who, query, embedTable);
    // Parsing and opening the cursor both happen before any byte is sent, so their errors still
    // get a JSON answer with their own status.
    std::unique_ptr<c_RowCursor> cursor = Store().OpenQuery(*table, query);

    std::vector<s_StreamColumn> columns;
    // query.columns holds indices into def.columns, and the header lists names and types in that
    // order.
    for (int c : query.columns)
      columns.push_back(s_StreamColumn{table->def.columns[c].name, table->def.columns[c].type});
    std::string tableJson;
    if (embedTable)
    {
      const s_TableStamps stamps = Store().GetStamps(*table);
      table->def.AppendJson(tableJson, &stamps);
    }

    m_Response.setStatus(HTTPResponse::HTTP_OK);
    m_Response.setContentType("application/x-wzdb-rows");
    m_Response.setChunkedTransferEncoding(true);
    // send() commits the 200 and the headers. From here on a failure can only be reported inside
    // the row stream.
    std::ostream& out = m_Response.send();
    c_RowStreamWriter writer(out);
    writer.WriteHeader(columns, cursor->GetDataEpochTime(), embedTable ? &tableJson : nullptr);
    try
    {
      while (cursor->Next())
        cursor->WriteRow(writer);
      writer.WriteEnd();
    }
    catch (const c_RequestError& e)
    {
      // A 499 is rethrown rather than written, because the client has gone; handleRequest then
      // closes the connection.
      if (e.GetStatus() == 499)
        throw;
      writer.WriteError(e.what());
    }
    catch (const std::exception& e)
    {
      writer.WriteError(std::string("the query failed: ") + e.what());
    }
  }

  void Insert()
  {
    // Insert bodies are XML under either media type. Rows are read and checked before
    // Store().Insert, so rejected rows leave the table unchanged.
    const std::string body = Body({"application/xml", "text/xml"});
    std::shared_ptr<const s_StoredTable> table = Table();
    s_RowBatch rows;
    ReadInsertText(body, table->def, rows);
    CheckInsertRows(table->def, rows);
    std::vector<int64_t> keys;
    // Insert fills keys for the new rows. The stamps it returns feed both the embedded table and
    // the epoch time in the header.
    const s_TableStamps stamps = Store().Insert(*table, rows, keys);
    std::string tableJson;
    table->def.AppendJson(tableJson, &stamps);

    m_Response.setStatus(HTTPResponse::HTTP_OK);
    m_Response.setContentType("application/x-wzdb-rows");
    m_Response.setChunkedTransferEncoding(true);
    std::ostream& out = m_Response.send();
    c_RowStreamWriter writer(out);
    // The stream carries every column of the table, with the inserted rows and their keys.
    writer.WriteHeader(StreamColumns(table->def), stamps.dataEpochTime, &tableJson);
    WriteInsertedRows(writer, table->def, rows, keys);
    writer.WriteEnd();
  }

  void UpdateOrDelete()
  {
    const bool update = m_Route.kind == s_Route::e_Update;
    const std::string body = Body({"application/json"});
    std::shared_ptr<const s_StoredTable> table = Table();
    s_Where where;
    std::string feature;
    // An update also needs "feature", a feature text that ReadFeatureText turns into the new
    // values. A delete has only the envelope and the filter.
    ReadWhereRequest(body, *table, update, where, feature);
    s_WriteResult result;
    if (update)
    {
      s_RowBatch values;
      ReadFeatureText(feature, table->def, values);
      CheckUpdateValues(table->def, values);
      result = Store().Update(*table, values, where);
    }
    else
    {
      result = Store().Delete(*table, where);
    }
    // Both routes answer with the count of affected rows and the table version that the store
    // reports after the write.
    SendJson(m_Response, 200,
             "{\"affected\":" + std::to_string(result.affected) +
                 ",\"version\":" + std::to_string(result.stamps.version) + "}");
  }

  void CreateTable()
  {
    const std::string body = Body({"application/json"});
    c_TableDef def = c_TableDef::FromJson(body);
    Store().CreateTable(def);
    // The table is looked up again after creation so that the answer carries the stored definition
    // and its stamps, with status 201.
    std::shared_ptr<const s_StoredTable> table = Store().FindTable(def.name);
    if (!table)
      throw c_RequestError(500, "the new table is not there");
    SendJson(m_Response, 201, DescribeBody(*table, Store().GetStamps(*table)));
  }

  void DropTable()
  {
    // DropTable reports a missing table by returning false, and that becomes a 404.
    if (!Store().DropTable(m_Route.table))
      throw c_RequestError(404, "no table \"" + m_Route.table + "\"");
    std::string body = "{\"dropped\":";
    AppendJsonString(body, m_Route.table);
    body += '}';
    SendJson(m_Response, 200, body);
  }

  // Writes the open flag, each user's name, admin flag and read and write lists, and for tokens
  // only their id and user.
  void ListUsers()
  {
    const c_Authenticator& auth = *m_Context.authenticator;
    std::string body = std::string("{\"open\":") + (auth.IsOpen() ? "true" : "false") +
                       ",\"users\":[";
    const c_UsersFile& users = auth.GetUsers();
    for (size_t i = 0; i < users.users.size(); ++i)
    {
      const s_UserEntry& u = users.users[i];
      body += i ? ",{\"name\":" : "{\"name\":";
      AppendJsonString(body, u.name);
      body += std::string(",\"admin\":") + (u.admin ? "true" : "false");
      for (const char* member : {"read", "write"})
      {
        body += std::string(",\"") + member + "\":[";
        // The first letter of the member name picks the list: 'r' for read, otherwise write.
        const std::vector<std::string>& names = member[0] == 'r' ? u.read : u.write;
        for (size_t k = 0; k < names.size(); ++k)
        {
          if (k)
            body += ',';
          AppendJsonString(body, names[k]);
        }
        body += ']';
      }
      body += '}';
    }
    body += "],\"tokens\":[";
    for (size_t i = 0; i < users.tokens.size(); ++i)
    {
      body += i ? ",{\"id\":" : "{\"id\":";
      AppendJsonString(body, users.tokens[i].id);
      body += ",\"user\":";
      AppendJsonString(body, users.tokens[i].user);
      body += '}';
    }
    body += "]}";
    SendJson(m_Response, 200, body);
  }

  s_ServerContext& m_Context;
  HTTPServerRequest& m_Request;
  HTTPServerResponse& m_Response;
  const s_Route& m_Route;
  const s_Principal& m_Who;
  bool& m_BodyRead;
};
}  // namespace

// The order is route, credentials, rights, work. An unknown path or wrong method is answered with
// 404 or 405 before any credentials are checked. Whatever happens, one log line is written at the
// end unless the config sets quiet.
void c_RequestHandler::handleRequest(HTTPServerRequest& request, HTTPServerResponse& response)
{
  const auto started = std::chrono::steady_clock::now();
  const std::string client = request.clientAddress().host().toString();
  const std::string target = request.getURI();
  int status = 200;
  std::string user = "-";
  std::string allow;
  bool bodyRead = false;
  try
  {
    s_Route route = FindRoute(target, m_Context.config.basePath, request.getMethod(), allow);

    s_Principal who;
    int retryAfter = 0;
    // The Authorization header is passed as an empty string when it is absent, together with the
    // client host; who and retryAfter are filled by the authenticator.
    switch (m_Context.authenticator->Authenticate(request.get("Authorization", ""), client, who,
                                                  retryAfter))
    {
    case c_Authenticator::e_Granted:
      break;
    case c_Authenticator::e_Refused:
      // Both Basic and Bearer are offered, so a client may answer with either scheme.
      response.add("WWW-Authenticate", "Basic realm=\"wzdb\", charset=\"UTF-8\"");
      response.add("WWW-Authenticate", "Bearer realm=\"wzdb\"");
      throw c_RequestError(401, "valid credentials are needed");
    case c_Authenticator::e_Limited:
      response.set("Retry-After", std::to_string(retryAfter));
      throw c_RequestError(429, "too many failed logins; try again later");
    }
    // Kept for the log line; it stays "-" when the principal has no name.
    if (!who.name.empty())
      user = who.name;

    // Listing tables needs only a granted login, because ListTables filters by read right. The
    // default case covers create, drop and list users, which need admin.
    switch (route.kind)
    {
    case s_Route::e_ListTables:
      break;
    case s_Route::e_Describe:
    case s_Route::e_Query:
      if (!who.CanRead(route.table))
        throw c_RequestError(403, "no right to read table \"" + route.table + "\"");
      break;
    case s_Route::e_Insert:
    case s_Route::e_Update:
    case s_Route::e_Delete:
      if (!who.CanWrite(route.table))
        throw c_RequestError(403, "no right to write table \"" + route.table + "\"");
      break;
    default:
      if (!who.admin)
        throw c_RequestError(403, "only administrators may do this");
      break;
    }
    c_Work(m_Context, request, response, route, who, bodyRead).Run();
    // Taken from the response after Run, for the log line.
    status = response.getStatus();
  }
  catch (const c_RequestError& e)
  {
    status = e.GetStatus();
    // A 499 gets no answer; closing the connection is all that is left.
    if (status == 499)
    {
      response.setKeepAlive(false);
    }
    else if (!response.sent())
    {
      if (!allow.empty())
        response.set("Allow", allow);
      if (status == 503)
        response.set("Retry-After", "1");
      // A body left unread ends the connection; what the client is still
      // sending is read and dropped (within bounds) so that it gets the
      // answer rather than a reset.
      const bool unread = !bodyRead && status != 408 && HasPendingBody(request);
      if (unread)
        response.setKeepAlive(false);
      SendJson(response, status, ErrorBody(status, e.what()));
      // The answer goes out before the draining, so the client can read it while it is still
      // sending.
      if (unread)
        DrainRequestBody(request, kDrainBytes, kDrainSeconds);
    }
  }
  catch (const std::exception& e)
  {
    status = 500;
    if (!response.sent())
    {
      // After an unexpected failure the state of the body is unknown, so the connection is not
      // reused.
      response.setKeepAlive(false);
      SendJson(response, status, ErrorBody(status, std::string("server failure: ") + e.what()));
    }
  }

  if (!m_Context.config.quiet)
  {
    // The time covers the whole request, including reading the body and streaming rows.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    // The target is the path as sent: names appear percent-encoded, and
    // nothing from headers or bodies is written.
    std::string line = "wzdb serve: " + Timestamp() + " " + client + " " +
                       request.getMethod().substr(0, 10) + " " +
                       Utf8Repaired(target.substr(0, 300)) + " " + std::to_string(status) + " " +
                       std::to_string(ms) + "ms user=" + user + "\n";
    // Control characters other than the final newline become '?', so each request gives exactly
    // one log line.
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n')
        c = '?';
    // The mutex keeps lines from concurrent handlers from mixing.
    std::lock_guard<std::mutex> lock(m_Context.logMutex);
    std::fputs(line.c_str(), stderr);
  }
}

Poco::Net::HTTPRequestHandler* c_RequestHandlerFactory::createRequestHandler(
    const Poco::Net::HTTPServerRequest&)
{
  // Each request gets a fresh handler, and Poco deletes it when the request is done; all handlers
  // share the one context.
  return new c_RequestHandler(m_Context);
}
}  // namespace WzServe
