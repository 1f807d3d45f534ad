/*
 * Reads, or reads and drops, the body of a Poco HTTP server request while keeping to a byte limit
 * and a time limit. ReadRequestBody collects the body and turns each failure into a c_RequestError
 * with a status: 413 when it is too long, 408 when it is too slow, 499 when the stream fails or
 * ends short. Every one of these turns keep-alive off, because the unread rest of the body would
 * otherwise be read as the next request. HasPendingBody and DrainRequestBody serve the error path:
 * the first decides whether a body may still be on the wire, and the second drops it so that the
 * client can read the answer.
 */
#include "RequestBody.h"

#include "RequestError.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>

#include <chrono>
#include <istream>

namespace WzServe
{
// A chunked body always counts as pending. A declared length counts only when it is above zero.
// Without either, a method other than GET, HEAD or DELETE is still taken to carry a body.
bool HasPendingBody(const Poco::Net::HTTPServerRequest& request)
{
  if (request.getChunkedTransferEncoding())
    return true;
  if (request.hasContentLength())
    return request.getContentLength64() > 0;
  return request.getMethod() != Poco::Net::HTTPRequest::HTTP_GET &&
         request.getMethod() != Poco::Net::HTTPRequest::HTTP_HEAD &&
         request.getMethod() != Poco::Net::HTTPRequest::HTTP_DELETE;
}

// The loop ends at whichever comes first: maxBytes dropped, the deadline passed, or the stream
// failed or reached its end. Any exception is swallowed so that the error answer that was already
// sent stands.
void DrainRequestBody(Poco::Net::HTTPServerRequest& request, int64_t maxBytes, int seconds)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  try
  {
    std::istream& in = request.stream();
    char buffer[64 * 1024];
    int64_t dropped = 0;
    while (dropped < maxBytes && std::chrono::steady_clock::now() < deadline && in)
    {
      in.read(buffer, sizeof buffer);
      if (in.gcount() <= 0)
        break;
      dropped += in.gcount();
    }
  }
  catch (...)
  {
  }
}

std::string ReadRequestBody(Poco::Net::HTTPServerRequest& request,
                            Poco::Net::HTTPServerResponse& response, int64_t maxBody,
                            int timeoutSeconds)
{
  const bool known = request.hasContentLength() && !request.getChunkedTransferEncoding();
  const int64_t declared = known ? request.getContentLength64() : -1;
  // A missing or chunked length gives -1 here, so only a declared length is refused before any
  // byte is read.
  if (declared > maxBody)
  {
    response.setKeepAlive(false);
    throw c_RequestError(413, "the body of " + std::to_string(declared) +
                                  " bytes is over the limit of " + std::to_string(maxBody));
  }
  // 100 Continue is sent only after the length check, so a client that waits for it never sends an
  // oversized body.
  if (request.getExpectContinue())
    response.sendContinue();

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  std::string body;
  if (declared > 0)
    body.reserve(static_cast<size_t>(declared));
  std::istream& in = request.stream();
  // With badbit set, a failing socket read throws; it is caught below and becomes 499.
  in.exceptions(std::ios::badbit);
  char buffer[64 * 1024];
  try
  {
    for (;;)
    {
      in.read(buffer, sizeof buffer);
      const std::streamsize n = in.gcount();
      if (n > 0)
        body.append(buffer, static_cast<size_t>(n));
      // The limit is checked after each 64 KiB read. A body can go up to one buffer beyond maxBody
      // before it is refused.
      if (static_cast<int64_t>(body.size()) > maxBody)
      {
        response.setKeepAlive(false);
        throw c_RequestError(413, "the body is over the limit of " + std::to_string(maxBody) +
                                      " bytes");
      }
      if (in.eof() || n == 0)
        break;
      if (std::chrono::steady_clock::now() > deadline)
      {
        response.setKeepAlive(false);
        throw c_RequestError(408, "the body did not arrive within " +
                                      std::to_string(timeoutSeconds) + " s");
      }
    }
  }
  catch (const Poco::TimeoutException&)
  {
    response.setKeepAlive(false);
    throw c_RequestError(408, "the body did not arrive within " + std::to_string(timeoutSeconds) +
                                  " s");
  }
  catch (const c_RequestError&)
  {
    // Rethrown as it stands, so the std::exception handler below does not turn a 413 or 408 into
    // 499.
    throw;
  }
  catch (const std::exception&)
  {
    response.setKeepAlive(false);
    throw c_RequestError(499, "the client went away while sending");
  }
  if (std::chrono::steady_clock::now() > deadline)
  {
    response.setKeepAlive(false);
    throw c_RequestError(408, "the body did not arrive within " + std::to_string(timeoutSeconds) +
                                  " s");
  }
  // A body that ends before its declared length, for example 60 of 100 bytes, means the client
  // stopped sending.
  if (declared >= 0 && static_cast<int64_t>(body.size()) < declared)
  {
    response.setKeepAlive(false);
    throw c_RequestError(499, "the client went away while sending");
  }
  return body;
}
}  // namespace WzServe
