// The client against peers that misbehave: nobody listening, a peer that
// never answers, answers that stall, break off, are not HTTP or not the
// protocol; and what the client puts on the wire (address path, headers,
// JSON body). Every case ends in c_WzException within its time-out.
#include <tvkapi/c_HttpWzTable.h>
#include <tvkapi/c_TvkEnvelope.h>
#include <tvkapi/c_TvkInSelectDesc.h>
#include <tvkapi/c_TvkTableReader.h>
#include <tvkapi/c_TvkTableVector.h>
#include <tvkapi/c_WzException.h>
#include <tvkapi/c_WzUrlBuilder.h>

#include "row_stream_builder.h"
#include "tiny_http_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

using namespace tvkapi;
using tvktest::c_RowStreamBuilder;
using tvktest::c_TinyHttpPeer;

namespace
{
using Clock = std::chrono::steady_clock;

// Only the receive time-out varies between tests; it bounds how long a silent or stalled peer can
// hold a call.
c_TvkHttpOptions QuickOptions(int receiveMs = 400)
{
  c_TvkHttpOptions options;
  options.m_ConnectTimeoutMs = 2000;
  options.m_SendTimeoutMs = 2000;
  options.m_ReceiveTimeoutMs = receiveMs;
  return options;
}

// The table address comes from the library's URL builder, so any escaping of the table name is the
// library's own, e.g. "my table/1" becomes "my%20table%2F1".
c_WzURI TableUri(const c_TinyHttpPeer& peer, const std::string& table = "t")
{
  c_WzURI uri;
  c_WzUrlBuilder(c_WzURI(peer.Url())).GetUrlWzTable(table, uri);
  return uri;
}

// The code of the exception `call` throws; 0 when it returns.
template <typename F>
int CodeOf(F&& call, std::string* message = nullptr)
{
  try
  {
    call();
  }
  catch (const c_WzException& e)
  {
    if (message)
      *message = e.GetMessage();
    return e.GetCode();
  }
  return 0;
}

// Head of a chunked row-stream answer; tests append chunks themselves, and leaving out the final
// "0\r\n\r\n" chunk makes the stream end abruptly when the connection closes.
const char kRowsHead[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/x-wzdb-rows\r\n"
    "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";

// A complete answer whose Content-Length matches the body, so the cases differ only in status,
// type and body.
std::string Answer(const std::string& statusLine, const std::string& type, const std::string& body)
{
  return "HTTP/1.1 " + statusLine + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}

c_TvkTableReader* QueryAll(c_HttpWzTable& table)
{
  // No envelope, geometry, filter, column list, order or sub-select; -1 for limit and offset and
  // false for embedding the table.
  return table.Query(nullptr, "", "", "", -1, false, "", -1, nullptr);
}
}  // namespace

TEST(TvkNetwork, ARefusedConnectionIsReportedAtOnce)
{
  int port;
  {
    // The peer's port is taken while it exists and is left without a listener once the scope
    // closes it.
    c_TinyHttpPeer closed;  // a free port, closed again: nobody listens there
    port = closed.Port();
  }
  c_HttpWzTable table(c_WzURI("http://127.0.0.1:" + std::to_string(port) + "/tables/t"), nullptr,
                      QuickOptions());
  c_TvkTableVector tables;
  std::string message;
  EXPECT_EQ(CodeOf([&] { table.GetWzTable(tables); }, &message), c_WzException::e_ErrConnect);
  // The connect error has to name the port it tried.
  EXPECT_NE(message.find(std::to_string(port)), std::string::npos) << message;
}

TEST(TvkNetwork, APeerThatNeverAnswersTimesOut)
{
  c_TinyHttpPeer silent;  // listens, never accepts: the connection sits in the backlog
  c_HttpWzTable table(TableUri(silent), nullptr, QuickOptions(300));
  c_TvkTableVector tables;
  const auto start = Clock::now();
  EXPECT_EQ(CodeOf([&] { table.GetWzTable(tables); }), c_WzException::e_ErrTimeout);
  // The five-second bound shows the call ended through the 300 ms receive time-out instead of
  // hanging on a connection that is never accepted.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST(TvkNetwork, AStreamThatStallsMidRowTimesOut)
{
  c_RowStreamBuilder stream;
  stream.Header({{"ID", 9}, {"NAME", 11}}).Row({false, false}).I64(1).Bytes("one");
  // The first row is complete; the second has its ID but not its NAME, so the decoder must wait in
  // the middle of a row.
  stream.Row({false, false}).I64(2);  // the name never comes
  c_TinyHttpPeer peer;
  peer.ServeOne([&](c_TinyHttpPeer& self, int fd) {
    std::string head, body;
    if (!c_TinyHttpPeer::ReadRequest(fd, head, body))
      return;
    // Sends the head and the partial rows as one chunk, then keeps the connection open without
    // sending more until the peer is stopped.
    c_TinyHttpPeer::Write(fd, kRowsHead + c_TinyHttpPeer::Chunk(stream.Bytes()));
    self.StallUntilStopped();
  });
  c_HttpWzTable table(TableUri(peer), nullptr, QuickOptions(300));
  std::unique_ptr<c_TvkTableReader> reader(QueryAll(table));
  ASSERT_TRUE(reader->ReadNext());
  EXPECT_STREQ(reader->GetStringU8(1), "one");
  const auto start = Clock::now();
  // The second row needs the name that never arrives, so this read must end with the time-out.
  EXPECT_EQ(CodeOf([&] { reader->ReadNext(); }), c_WzException::e_ErrTimeout);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  // A reader that failed keeps throwing rather than reporting the end of the rows.
  EXPECT_THROW(reader->ReadNext(), c_WzException);
}

TEST(TvkNetwork, AStreamThatBreaksOffIsNeverAShortResult)
{
  struct s_Case
  {
    const char* what;
    std::string wire;  // after the request was read; then the connection closes
  };
  c_RowStreamBuilder rows;
  rows.Header({{"ID", 9}}).Row({false}).I64(1).Row({false}).I64(2);
  // The end frame goes onto a copy, so rows itself still holds two rows with no end frame.
  const std::string complete = c_RowStreamBuilder(rows).End().Bytes();
  // Each case ends at a different point, and none delivers a correct end frame: closed after the
  // rows, cut 3 bytes before the end of the complete chunk, chunked encoding finished but the row
  // stream has no end frame, or an end frame claiming 5 rows when 2 were sent.
  const s_Case cases[] = {
      {"closed between rows", kRowsHead + c_TinyHttpPeer::Chunk(rows.Bytes())},
      {"closed inside a chunk",
       kRowsHead + c_TinyHttpPeer::Chunk(complete).substr(0, complete.size() - 3)},
      {"chunked end without the end frame", kRowsHead + c_TinyHttpPeer::Chunk(rows.Bytes()) + "0\r\n\r\n"},
      {"end frame with another count",
       kRowsHead + c_TinyHttpPeer::Chunk(c_RowStreamBuilder(rows).End(5).Bytes()) + "0\r\n\r\n"},
  };
  for (const s_Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    c_TinyHttpPeer peer;
    peer.ServeOne([&](c_TinyHttpPeer&, int fd) {
      std::string head, body;
      if (c_TinyHttpPeer::ReadRequest(fd, head, body))
        c_TinyHttpPeer::Write(fd, c.wire);
    });
    c_HttpWzTable table(TableUri(peer), nullptr, QuickOptions(2000));
    uint64_t rowsRead = 0;
    const int code = CodeOf([&] {
      std::unique_ptr<c_TvkTableReader> reader(QueryAll(table));
      while (reader->ReadNext())
        ++rowsRead;
    });
    EXPECT_EQ(code, c_WzException::e_ErrStream);
    // Up to the two rows sent may be read before the error, never a clean end.
    EXPECT_LE(rowsRead, 2u);
  }
}

TEST(TvkNetwork, AnswersOutsideTheProtocol)
{
  struct s_Case
  {
    const char* what;
    std::string wire;
    int code;
    const char* message;  // part of the message
  };
  // An empty expected message matches any message, since find("") returns 0.
  const s_Case cases[] = {
      {"closed without an answer", "", c_WzException::e_ErrStream, "without an answer"},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", c_WzException::e_ErrAnswer, ""},
      {"gateway page", Answer("502 Bad Gateway", "text/html", "<html>bad</html>"), 502,
       "HTTP 502 Bad Gateway"},
      {"server message",
       Answer("400 Bad Request", "application/json",
              R"({"error":{"status":400,"message":"filter: unknown column \"X\" at position 1"}})"),
       400, "filter: unknown column \"X\" at position 1"},
      {"rows of the wrong type", Answer("200 OK", "text/plain", "WZRS"), c_WzException::e_ErrAnswer,
       "text/plain"},
      {"body shorter than announced",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"tables\":[",
       c_WzException::e_ErrStream, "cut short"},
      {"JSON answer over the limit",
       Answer("200 OK", "application/json", "{\"tables\":[" + std::string(5000, ' ') + "]}"),
       c_WzException::e_ErrAnswer, "limit"},
  };
  for (const s_Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    c_TinyHttpPeer peer;
    peer.ServeOne([&](c_TinyHttpPeer&, int fd) {
      std::string head, body;
      if (c_TinyHttpPeer::ReadRequest(fd, head, body))
        c_TinyHttpPeer::Write(fd, c.wire);
    });
    c_TvkHttpOptions options = QuickOptions(2000);
    // 4096 bytes lies below the 5000 spaces of the over-the-limit case, so only that answer
    // exceeds it.
    options.m_MaxJsonAnswerBytes = 4096;
    c_HttpWzTable table(TableUri(peer), nullptr, options);
    c_TvkTableVector tables;
    std::string message;
    // The wrong-type case concerns a row answer, so it goes through Query; every other case uses
    // GetWzTable, whose answer is JSON.
    if (std::string(c.what) == "rows of the wrong type")
      EXPECT_EQ(CodeOf([&] { delete QueryAll(table); }, &message), c.code);
    else
      EXPECT_EQ(CodeOf([&] { table.GetWzTable(tables); }, &message), c.code);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(TvkNetwork, WhatTheClientSends)
{
  std::string head, body;
  // The handler fills head and body on the peer's side; the lock guards them until the test reads
  // them at the end.
  std::mutex lock;
  c_TinyHttpPeer peer;
  peer.ServeOne([&](c_TinyHttpPeer&, int fd) {
    std::string h, b;
    if (!c_TinyHttpPeer::ReadRequest(fd, h, b))
      return;
    {
      std::lock_guard<std::mutex> guard(lock);
      head = h;
      body = b;
    }
    // The answer is a valid row stream with one column, no rows and an end frame, so the first
    // ReadNext returns false.
    c_TinyHttpPeer::Write(fd, kRowsHead +
                                  c_TinyHttpPeer::Chunk(
                                      c_RowStreamBuilder().Header({{"ID", 9}}).End().Bytes()) +
                                  "0\r\n\r\n");
  });
  c_TvkCredentials credentials;
  credentials.Set("alice", "s3cret");
  c_HttpWzTable table(TableUri(peer, "my table/1"), &credentials, QuickOptions(2000));
  c_TvkEnvelope envelope;
  envelope.Set(1, 2, 3, 4.5);
  c_TvkInSelectDesc sub;
  sub.m_Column = "ID";
  sub.m_Table = "other";
  sub.m_TableColumn = "REF";
  sub.m_FilterSql = "KIND = 'a\"b'";
  sub.m_Envelope.Set(0, 0, 1, 1);
  // Every query parameter is set, with single and double quotes in the filters, so the body check
  // covers each field and its escaping.
  std::unique_ptr<c_TvkTableReader> reader(table.Query(&envelope, "POINT (1 2)",
                                                       "NAME = 'x''y' AND N <> 3", "ID,NAME", 10,
                                                       true, "NAME DESC", 5, &sub));
  EXPECT_FALSE(reader->ReadNext());
  std::lock_guard<std::mutex> guard(lock);
  // rfind at position 0 tests that the head starts with this request line; the space and the slash
  // are percent-encoded so the table name stays one path segment.
  EXPECT_EQ(head.rfind("POST /tables/my%20table%2F1/query HTTP/1.1\r\n", 0), 0u) << head;
  // The credentials travel in a Basic Authorization header.
  EXPECT_NE(head.find("\r\nAuthorization: Basic YWxpY2U6czNjcmV0\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << head;
  // The password must not appear in the head in plain text.
  EXPECT_EQ(head.find("s3cret"), std::string::npos);
  // The body is compared exactly: fields come in a fixed order, the double quote in the sub-select
  // filter is escaped as \", single quotes pass unchanged, and unset sub-select texts appear as
  // empty strings.
  EXPECT_EQ(body,
            R"J({"envelope":[1,2,3,4.5],"geometry":"POINT (1 2)","filter":"NAME = 'x''y' AND N <> 3",)J"
            R"J("columns":"ID,NAME","limit":10,"offset":5,"embedTable":true,"orderBy":"NAME DESC",)J"
            R"J("inSelect":{"column":"ID","table":"other","tableColumn":"REF","filter":"KIND = 'a\"b'",)J"
            R"J("geomColumn":"","envelope":[0,0,1,1],"orderBy":"","columns":""}})J");
}
