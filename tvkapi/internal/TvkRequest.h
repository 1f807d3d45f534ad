// The steps every request of the library shares: the address checked, the
// Authorization value made, the request sent, a status other than the one
// expected thrown with the server's message; then the answer read as JSON
// or opened as a row stream.
#pragma once

#include "c_TvkHttpExchange.h"

#include <memory>
#include <string>

namespace tvkapi
{
class c_TvkCredentials;
class c_TvkHttpOptions;
class c_TvkTableReader;
class c_WzURI;

namespace internal
{
extern const char kRowsMediaType[];
extern const char kJsonMediaType[];
extern const char kXmlMediaType[];

// Sends `method` to `base` followed by `suffix` (already encoded).
std::unique_ptr<c_TvkHttpExchange> SendRequest(const c_WzURI& base,
                                               const c_TvkCredentials& credentials,
                                               const c_TvkHttpOptions& options, const char* method,
                                               const std::string& suffix, const char* contentType,
                                               const std::string& body, int expectedStatus = 200);
// The JSON body of the answer (checked to be JSON, bounded by the options).
std::string ReadJsonAnswer(c_TvkHttpExchange& exchange, const c_TvkHttpOptions& options);
// A reader over the answer's row stream, its header already read.
c_TvkTableReader* OpenRows(std::unique_ptr<c_TvkHttpExchange> exchange);
}  // namespace internal
}  // namespace tvkapi
