// Reading a request body within the server's limits: the body limit (413,
// answered before reading when the declared length is over it) and the
// request time-out (408). A client that goes away while sending gives
// c_RequestError(499), which is not answered.
#pragma once

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <cstdint>
#include <string>

namespace WzServe
{
std::string ReadRequestBody(Poco::Net::HTTPServerRequest& request,
                            Poco::Net::HTTPServerResponse& response, int64_t maxBody,
                            int timeoutSeconds);
// Reads and drops up to `maxBytes` of a body that will not be used, for at
// most `seconds`, so that a client still sending it gets the answer instead
// of a reset connection. Never throws.
void DrainRequestBody(Poco::Net::HTTPServerRequest& request, int64_t maxBytes, int seconds);
// Whether a request still has an unread body (so the connection cannot be
// reused after an answer given without reading it).
bool HasPendingBody(const Poco::Net::HTTPServerRequest& request);
}  // namespace WzServe
