// Helpers of the table server's tests: a temporary folder, a decoder of the
// row stream written independently of the server's encoder (so the tests
// check the bytes the protocol describes), and a small HTTP client over
// POCO for requests to a real server.
#pragma once

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace wztest
{
// A fresh folder under $TMPDIR, removed with everything in it.
class c_TempFolder
{
public:
  c_TempFolder()
  {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/wzdb-server-test-XXXXXX";
    // On failure the path stays empty, and the destructor removes nothing.
    if (::mkdtemp(&pattern[0]))
      m_Path = pattern;
  }
  ~c_TempFolder()
  {
    // The error_code overload keeps a removal failure from throwing out of the destructor.
    std::error_code ignored;
    if (!m_Path.empty())
      std::filesystem::remove_all(m_Path, ignored);
  }
  c_TempFolder(const c_TempFolder&) = delete;
  c_TempFolder& operator=(const c_TempFolder&) = delete;
  const std::string& Path() const { return m_Path; }
  std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
  std::string m_Path;
};

// One decoded value of a row.
struct s_Cell
{
  // Cells start null; only the field matching the column's type is filled in.
  bool null = true;
  int64_t i = 0;
  double d = 0;
  std::string bytes;  // text, blob or FGF
  int16_t year = 0;
  int8_t month = 0, day = 0, hour = 0, minute = 0;
  float seconds = 0;
};

struct s_Rows
{
  std::string headerJson;
  std::vector<std::string> names;
  std::vector<int> types;
  std::vector<std::vector<s_Cell>> rows;
  bool ended = false;       // 'E' seen
  uint64_t endCount = 0;    // its count
  bool failed = false;      // 'X' seen
  std::string failure;      // its message
};

// Decodes a whole row stream; false with `why` when the bytes break the
// format (truncated, bad tag, count mismatch, bytes after the end).
inline bool DecodeRows(const std::string& bytes, s_Rows& out, std::string& why)
{
  size_t pos = 0;
  // Comparing the remaining size keeps pos + n from overflowing; a failure records where the bytes
  // ran out.
  auto need = [&](size_t n) {
    if (bytes.size() - pos < n)
    {
      why = "truncated at byte " + std::to_string(pos);
      return false;
    }
    return true;
  };
  // Little-endian readers; they do not check bounds, so every call follows a successful need.
  auto u32 = [&]() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos + k])) << (8 * k);
    pos += 4;
    return v;
  };
  auto u64 = [&]() {
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
      v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[pos + k])) << (8 * k);
    pos += 8;
    return v;
  };
  // Nine bytes cover the four magic bytes, the version byte and the four-byte header length.
  if (!need(9) || bytes.compare(0, 4, "WZRS") != 0 || bytes[4] != 1)
  {
    why = "no WZRS version 1 header";
    return false;
  }
  pos = 5;
  const uint32_t headerLength = u32();
  if (!need(headerLength))
    return false;
  out.headerJson = bytes.substr(pos, headerLength);
  pos += headerLength;
  // Column names and types from the header's "columns" array (the names in
  // these tests hold no escapes).
  size_t at = out.headerJson.find("\"columns\":[");
  const size_t end = out.headerJson.find(']', at);
  // Only objects before the first ']' after "columns" are taken; for example
  // {"name":"ID","type":9} adds the name ID and the type 9.
  while (at != std::string::npos && (at = out.headerJson.find("{\"name\":\"", at)) < end)
  {
    // Skips the nine characters of {"name":" to reach the name.
    at += 9;
    size_t close = out.headerJson.find('"', at);
    out.names.push_back(out.headerJson.substr(at, close - at));
    size_t type = out.headerJson.find("\"type\":", close);
    // Seven characters skip "type": to reach the number.
    out.types.push_back(std::atoi(out.headerJson.c_str() + type + 7));
    at = close;
  }
  const size_t ncols = out.types.size();
  for (;;)
  {
    if (!need(1))
      return false;
    const char tag = bytes[pos++];
    if (tag == 'E')
    {
      if (!need(8))
        return false;
      out.ended = true;
      out.endCount = u64();
      // The end frame must close the stream exactly.
      if (pos != bytes.size())
      {
        why = "bytes after the end frame";
        return false;
      }
      // The count in the end frame must equal the number of row frames decoded.
      if (out.endCount != out.rows.size())
      {
        why = "end count " + std::to_string(out.endCount) + " for " +
              std::to_string(out.rows.size()) + " rows";
        return false;
      }
      return true;
    }
    if (tag == 'X')
    {
      if (!need(4))
        return false;
      uint32_t n = u32();
      if (!need(n))
        return false;
      out.failed = true;
      out.failure = bytes.substr(pos, n);
      pos += n;
      // An error frame sets failed but not ended, and the result is true only when nothing follows
      // its message.
      return pos == bytes.size();
    }
    if (tag != 'R')
    {
      // The tag is printed as its number.
      why = std::string("bad frame tag ") + std::to_string(static_cast<int>(tag));
      return false;
    }
    // One null bit per column, rounded up to whole bytes: ten columns take two bytes.
    const size_t bitmap = (ncols + 7) / 8;
    if (!need(bitmap))
      return false;
    const size_t bitsAt = pos;
    pos += bitmap;
    std::vector<s_Cell> row(ncols);
    for (size_t c = 0; c < ncols; ++c)
    {
      // A set bit c % 8 in byte c / 8 marks column c null, and no bytes follow for it.
      if (static_cast<unsigned char>(bytes[bitsAt + c / 8]) & (1u << (c % 8)))
        continue;
      s_Cell& cell = row[c];
      cell.null = false;
      switch (out.types[c])
      {
      // Type 3 takes ten bytes: a little-endian two-byte year, one byte each for month, day, hour
      // and minute, then seconds as a four-byte float.
      case 3:
      {
        if (!need(10))
          return false;
        cell.year = static_cast<int16_t>(static_cast<unsigned char>(bytes[pos]) |
                                         (static_cast<unsigned char>(bytes[pos + 1]) << 8));
        cell.month = static_cast<int8_t>(bytes[pos + 2]);
        cell.day = static_cast<int8_t>(bytes[pos + 3]);
        cell.hour = static_cast<int8_t>(bytes[pos + 4]);
        cell.minute = static_cast<int8_t>(bytes[pos + 5]);
        pos += 6;
        uint32_t bits = u32();
        std::memcpy(&cell.seconds, &bits, 4);
        break;
      }
      case 5:
      {
        if (!need(8))
          return false;
        uint64_t bits = u64();
        // The eight bytes are copied as the bit pattern of a double.
        std::memcpy(&cell.d, &bits, 8);
        break;
      }
      case 9:
        if (!need(8))
          return false;
        cell.i = static_cast<int64_t>(u64());
        break;
      // Every other type is a four-byte length followed by that many bytes.
      default:
      {
        if (!need(4))
          return false;
        uint32_t n = u32();
        if (!need(n))
          return false;
        cell.bytes = bytes.substr(pos, n);
        pos += n;
        break;
      }
      }
    }
    out.rows.push_back(std::move(row));
  }
}

// The column index of a decoded stream by name, -1 if none.
inline int ColumnOf(const s_Rows& rows, const std::string& name)
{
  for (size_t i = 0; i < rows.names.size(); ++i)
    if (rows.names[i] == name)
      return static_cast<int>(i);
  return -1;
}

struct s_Answer
{
  int status = 0;
  std::string contentType;
  std::string body;
  Poco::Net::NameValueCollection headers;
};

// One HTTP request to `url` (the server's address) + `path`; status 0 when
// the connection failed. `authorization` is the header's value, if any.
inline s_Answer Send(const std::string& url, const std::string& method, const std::string& path,
                     const std::string& body = std::string(),
                     const std::string& contentType = std::string(),
                     const std::string& authorization = std::string(), int timeoutSeconds = 60)
{
  s_Answer answer;
  try
  {
    Poco::URI uri(url);
    // A new session per call.
    Poco::Net::HTTPClientSession session(uri.getHost(), uri.getPort());
    session.setTimeout(Poco::Timespan(timeoutSeconds, 0));
    // The path is appended after the path and query of the server's address.
    Poco::Net::HTTPRequest request(method, uri.getPathEtc() + path,
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    if (!contentType.empty())
      request.setContentType(contentType);
    if (!authorization.empty())
      request.set("Authorization", authorization);
    // An empty POST still sends a Content-Length of 0.
    if (!body.empty() || method == "POST")
      request.setContentLength64(static_cast<Poco::Int64>(body.size()));
    std::ostream& out = session.sendRequest(request);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    Poco::Net::HTTPResponse response;
    std::istream& in = session.receiveResponse(response);
    std::ostringstream text;
    Poco::StreamCopier::copyStream(in, text);
    answer.status = response.getStatus();
    answer.contentType = response.getContentType();
    answer.body = text.str();
    for (const auto& h : response)
      answer.headers.add(h.first, h.second);
  }
  catch (const Poco::Exception& e)
  {
    // Any POCO failure ends with status 0 and the exception's text as the body.
    answer.status = 0;
    answer.body = e.displayText();
  }
  return answer;
}

// A JSON answer with its escaped quotes plain, for looking for messages.
inline std::string Unescaped(std::string text)
{
  // Each backslash directly before a quote is erased, turning \"x\" into "x".
  for (size_t at = 0; (at = text.find("\\\"", at)) != std::string::npos;)
    text.erase(at, 1);
  return text;
}

// "Basic base64(user:password)".
inline std::string BasicAuth(const std::string& user, const std::string& password)
{
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string in = user + ":" + password;
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3)
  {
    // Three input bytes form 24 bits, which become four characters of six bits each.
    uint32_t v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size())
      v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size())
      v |= static_cast<unsigned char>(in[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    // A last group of one byte ends with two '=', and one of two bytes ends with one, so "a:b"
    // gives four characters with no padding.
    out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
  }
  return "Basic " + out;
}
}  // namespace wztest
