// c_TableServer: a running table server. It binds the address of its
// settings (HTTPS when a certificate and key are given), serves requests on
// a bounded pool of threads with a bounded queue, and stops gracefully:
// no new connections, requests in flight finish, idle connections close.
#pragma once

#include "RequestHandler.h"
#include "ServerConfig.h"

#include <memory>
#include <string>

namespace Poco
{
class ThreadPool;
namespace Net
{
class HTTPServer;
}
}  // namespace Poco

namespace WzServe
{
class c_TableServer
{
public:
  // Takes the store and the authenticator; nothing listens yet.
  c_TableServer(const s_ServerConfig& config, std::shared_ptr<c_TableStore> store,
                std::unique_ptr<c_Authenticator> authenticator);
  ~c_TableServer();
  c_TableServer(const c_TableServer&) = delete;
  c_TableServer& operator=(const c_TableServer&) = delete;

  // Binds and starts serving. Throws std::runtime_error when the address
  // cannot be bound or the certificate or key cannot be loaded.
  void Start();
  // "http://host:port" (https with a certificate) plus the base path.
  std::string GetUrl() const;
  int GetPort() const { return m_Port; }
  // Stops accepting, lets requests in flight finish (waiting at most
  // `graceSeconds`, then closing what is left) and returns.
  void Stop(int graceSeconds = 30);

private:
  s_ServerContext m_Context;
  std::unique_ptr<Poco::ThreadPool> m_Threads;
  std::unique_ptr<Poco::Net::HTTPServer> m_Server;
  int m_Port = 0;
  bool m_SslReady = false;
};
}  // namespace WzServe
