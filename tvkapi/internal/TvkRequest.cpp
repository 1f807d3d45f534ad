/*
 * Holds the request steps the table calls share. SendRequest parses the address, builds the
 * Authorization value, runs one exchange and turns an unexpected status into an exception. The
 * returned exchange is then read as a bounded JSON body or handed to a row decoder.
 */
#include "TvkRequest.h"

#include "TvkAddress.h"
#include "c_TvkRowDecoder.h"

#include "../c_TvkCredentials.h"
#include "../c_TvkHttpOptions.h"
#include "../c_TvkTableReader.h"
#include "../c_WzException.h"
#include "../c_WzURI.h"

namespace tvkapi
{
namespace internal
{
const char kRowsMediaType[] = "application/x-wzdb-rows";
const char kJsonMediaType[] = "application/json";
const char kXmlMediaType[] = "application/xml";

namespace
{
void ExpectMediaType(const c_TvkHttpExchange& exchange, const char* type)
{
  const std::string actual = exchange.GetMediaType();
  // Compares against the media type already stripped of parameters and lower-cased, so
  // "application/json; charset=utf-8" matches.
  if (actual != type)
    throw c_WzException(c_WzException::e_ErrAnswer, "the server answered with \"" + actual +
                                                        "\" where " + type + " was expected");
}
}  // namespace

std::unique_ptr<c_TvkHttpExchange> SendRequest(const c_WzURI& base,
                                               const c_TvkCredentials& credentials,
                                               const c_TvkHttpOptions& options, const char* method,
                                               const std::string& suffix, const char* contentType,
                                               const std::string& body, int expectedStatus)
{
  // The address is parsed on every request, so an unusable one throws e_ErrAddress before any
  // connection is made.
  const s_TvkAddress address = ParseAddress(base);
  std::string authorization;
  credentials.GetAuthorization(authorization);
  auto exchange = std::make_unique<c_TvkHttpExchange>(address, options);
  const int status = exchange->Run(method, suffix, authorization, contentType, body);
  // ThrowStatus always throws, so only an exchange with the expected status is returned.
  if (status != expectedStatus)
    exchange->ThrowStatus(status);
  return exchange;
}

std::string ReadJsonAnswer(c_TvkHttpExchange& exchange, const c_TvkHttpOptions& options)
{
  ExpectMediaType(exchange, kJsonMediaType);
  return exchange.ReadBody(options.m_MaxJsonAnswerBytes);
}

c_TvkTableReader* OpenRows(std::unique_ptr<c_TvkHttpExchange> exchange)
{
  ExpectMediaType(*exchange, kRowsMediaType);
  auto decoder = std::make_unique<c_TvkRowDecoder>(std::move(exchange));
  // The header is read before the reader exists, so a malformed header throws here and the caller
  // never receives a reader.
  decoder->ReadHeader();
  return new c_TvkTableReader(std::move(decoder));
}
}  // namespace internal
}  // namespace tvkapi
