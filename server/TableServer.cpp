// The HTTP(S) server around the request handlers.
#include "TableServer.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/ThreadPool.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace WzServe
{
// Only fills the shared context that the request handler factory later receives; no socket is
// opened until Start.
c_TableServer::c_TableServer(const s_ServerConfig& config, std::shared_ptr<c_TableStore> store,
                             std::unique_ptr<c_Authenticator> authenticator)
{
  m_Context.config = config;
  m_Context.store = std::move(store);
  m_Context.authenticator = std::move(authenticator);
}

c_TableServer::~c_TableServer()
{
  // Stop(0) gives no grace, so open connections are closed at once before the pool is joined; it
  // returns at once when Start never ran or failed.
  Stop(0);
  // Pairs the initializeSSL call of Start, which sets the flag even when a later step of Start
  // throws.
  if (m_SslReady)
    Poco::Net::uninitializeSSL();
}

void c_TableServer::Start()
{
  const s_ServerConfig& config = m_Context.config;
  try
  {
    Poco::Net::SocketAddress address(config.host, static_cast<Poco::UInt16>(config.port));
    Poco::Net::ServerSocket socket;
    if (config.IsSecure())
    {
      Poco::Net::initializeSSL();
      m_SslReady = true;
      // The server context is loaded from the key and certificate files, and client certificates
      // are not verified; the next line refuses anything below TLS 1.2.
      Poco::Net::Context::Ptr context = new Poco::Net::Context(
          Poco::Net::Context::TLS_SERVER_USE, config.keyFile, config.certFile, "",
          Poco::Net::Context::VERIFY_NONE, 9, false, "HIGH:!aNULL:!MD5:@STRENGTH");
      context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
      socket = Poco::Net::SecureServerSocket(address, 64, context);
    }
    else
    {
      socket = Poco::Net::ServerSocket(address, 64);
    }
    // This is the port actually bound. With port 0 in the settings the system picks one, and
    // GetPort and GetUrl report that one.
    m_Port = socket.address().port();

    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(config.threads);
    params->setMaxQueued(config.queue);
    params->setTimeout(Poco::Timespan(config.requestTimeout, 0));
    params->setKeepAlive(true);
    params->setKeepAliveTimeout(Poco::Timespan(config.idleTimeout, 0));
    // Zero sets no limit on requests per kept-alive connection.
    params->setMaxKeepAliveRequests(0);
    params->setSoftwareVersion("wzdb-serve/1");
    // The pool keeps at least one and at most config.threads threads, matching the server's thread
    // limit; idle threads beyond the minimum end after 60 seconds.
    m_Threads = std::make_unique<Poco::ThreadPool>(1, config.threads, 60);
    m_Server = std::make_unique<Poco::Net::HTTPServer>(new c_RequestHandlerFactory(m_Context),
                                                       *m_Threads, socket, params);
    m_Server->start();
  }
  catch (const Poco::Exception& e)
  {
    // Leaves no half-built server behind, so Stop and the destructor do nothing afterwards; only
    // POCO exceptions are rewrapped, others pass through unchanged.
    m_Server.reset();
    throw std::runtime_error("cannot serve on " + config.host + ":" + std::to_string(config.port) +
                             ": " + e.displayText());
  }
}

std::string c_TableServer::GetUrl() const
{
  const s_ServerConfig& config = m_Context.config;
  std::string host = config.host.find(':') != std::string::npos ? "[" + config.host + "]"
                                                                 : config.host;
  return std::string(config.IsSecure() ? "https://" : "http://") + host + ":" +
         std::to_string(m_Port) + config.basePath;
}

void c_TableServer::Stop(int graceSeconds)
{
  if (!m_Server)
    return;
  // No new connections; kept-alive connections close after their current
  // request.
  m_Server->stopAll(false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(graceSeconds);
  // (Stopping leaves a note in the dispatcher's queue that only a worker
  // takes out: the queue says nothing about connections now.)
  while (m_Server->currentConnections() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (m_Server->currentConnections() > 0)
    m_Server->stopAll(true);
  m_Threads->joinAll();
  m_Server.reset();
}
}  // namespace WzServe
