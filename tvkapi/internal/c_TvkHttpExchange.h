// c_TvkHttpExchange: one request and its answer over its own connection
// (HTTP or HTTPS by the address). It sends the request with its body, reads
// the answer's head, and then serves the answer's body either whole (JSON
// answers, bounded) or piece by piece as a byte source (row streams).
// Every failure of POCO's networking is turned into c_WzException with a
// client code: refused or unreachable -> e_ErrConnect, time-outs ->
// e_ErrTimeout, TLS -> e_ErrTls, a connection that breaks -> e_ErrStream,
// an answer that is not HTTP -> e_ErrAnswer. Messages name host and port
// only, never the path or credentials.
#pragma once

#include "TvkAddress.h"
#include "c_TvkByteSource.h"

#include "../c_TvkHttpOptions.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPResponse.h>

#include <istream>
#include <memory>
#include <string>

namespace tvkapi
{
namespace internal
{
class c_TvkHttpExchange : public c_TvkByteSource
{
public:
  c_TvkHttpExchange(const s_TvkAddress& address, const c_TvkHttpOptions& options);
  ~c_TvkHttpExchange() override;

  // Sends `method` to the address's path followed by `suffix`, with the
  // Authorization value (empty: none) and the body (content type null: no
  // body), then reads the answer's head. Returns the HTTP status.
  int Run(const std::string& method, const std::string& suffix, const std::string& authorization,
          const char* contentType, const std::string& body);

  // The answer's media type without parameters, in lower case.
  std::string GetMediaType() const;
  // The whole body; more than `limit` bytes throw e_ErrAnswer, a body cut
  // short of its announced length throws e_ErrStream.
  std::string ReadBody(size_t limit);
  // Throws the exception for a status other than 200: the status with the
  // server's message (or the status line when the body holds none).
  [[noreturn]] void ThrowStatus(int status);

  // c_TvkByteSource over the answer's body.
  size_t Read(char* dst, size_t max) override;
  void Abandon() noexcept override;

private:
  [[noreturn]] void Translate(const std::exception& e, const char* doing);
  // After a failed send: reads what the server answered before it stopped
  // reading (a 413 or 401 sent early) straight from the socket; false when
  // nothing usable came.
  bool ReadEarlyAnswer();

  s_TvkAddress m_Address;
  c_TvkHttpOptions m_Options;
  std::unique_ptr<Poco::Net::HTTPClientSession> m_Session;
  Poco::Net::HTTPResponse m_Response;
  std::istream* m_Body;
  std::unique_ptr<std::istream> m_EarlyBody;
  bool m_Ended;
};
}  // namespace internal
}  // namespace tvkapi
