// The HTTP side of the table server: one handler per request, made by the
// factory, that finds the route, checks credentials and rights, reads the
// body within the limits, runs the request against the store and answers
// (JSON, or the row stream), and writes one log line.
#pragma once

#include "Authenticator.h"
#include "ServerConfig.h"
#include "TableStore.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>

#include <memory>
#include <mutex>

namespace WzServe
{
// What every request handler shares; owned by the server, outlives the
// handlers.
struct s_ServerContext
{
  s_ServerConfig config;
  std::shared_ptr<c_TableStore> store;
  std::unique_ptr<c_Authenticator> authenticator;
  std::mutex logMutex;
};

class c_RequestHandler : public Poco::Net::HTTPRequestHandler
{
public:
  explicit c_RequestHandler(s_ServerContext& context) : m_Context(context) {}
  void handleRequest(Poco::Net::HTTPServerRequest& request,
                     Poco::Net::HTTPServerResponse& response) override;

private:
  s_ServerContext& m_Context;
};

class c_RequestHandlerFactory : public Poco::Net::HTTPRequestHandlerFactory
{
public:
  explicit c_RequestHandlerFactory(s_ServerContext& context) : m_Context(context) {}
  Poco::Net::HTTPRequestHandler* createRequestHandler(
      const Poco::Net::HTTPServerRequest& request) override;

private:
  s_ServerContext& m_Context;
};
}  // namespace WzServe
