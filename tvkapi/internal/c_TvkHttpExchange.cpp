/*
 * Runs one HTTP or HTTPS request over a POCO session without keep-alive and exposes the answer's
 * body as a byte source. The constructor builds the session, with a host-checking TLS context for
 * https. Run sends the request and points m_Body at POCO's response stream, or at an in-memory
 * copy of an answer that came before the request body was sent in full. Read and ReadBody consume
 * that body, Abandon aborts an unfinished one, and Translate turns every failure into a
 * c_WzException.
 */
#include "c_TvkHttpExchange.h"

#include "TvkJson.h"
#include "c_TvkSigPipeGuard.h"

#include "../c_WzException.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SSLException.h>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdlib>
#include <cctype>
#include <mutex>
#include <sstream>

namespace tvkapi
{
namespace internal
{
namespace
{
// A 64 KiB bound, both for an error answer's body and for an answer read straight from the socket
// after a failed send.
const size_t kMaxErrorBody = 64 * 1024;

void InitializeTls()
{
  static std::once_flag once;
  // std::call_once makes POCO's SSL initialization happen once per process, even when several
  // threads open https exchanges at the same time.
  std::call_once(once, [] { Poco::Net::initializeSSL(); });
}

// True when `raw` holds an answer's head and the whole body its
// Content-Length announces.
bool IsCompleteAnswer(const std::string& raw)
{
  const size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos)
    return false;
  std::string head = raw.substr(0, headEnd + 2);
  for (char& c : head)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = head.find("\r\ncontent-length:");
  // Without a Content-Length the answer never counts as complete, so reading goes on until the
  // peer closes or the limit is reached.
  if (at == std::string::npos)
    return false;
  // 17 is the length of "\r\ncontent-length:", and strtoul skips spaces before the number.
  // Example: with the head ending at offset 100 and 150 bytes received, 46 body bytes are there,
  // enough for any length up to 46.
  const size_t length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
  return raw.size() - (headEnd + 4) >= length;
}

// The peer's certificate must name the host of the address: OpenSSL checks
// it during the handshake (DNS names, or IP addresses for an address
// literal), for loopback hosts too. POCO's own check after the handshake is
// left off: it skips loopback hosts and looks certificate names up in DNS.
void RequirePeerName(Poco::Net::Context& context, const std::string& host)
{
  context.enableExtendedCertificateVerification(false);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context.sslContext());
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  Poco::Net::IPAddress ip;
  // An IP literal host is matched against the certificate's IP addresses, any other host against
  // its DNS names; a return other than 1 means OpenSSL rejected the value.
  const int ok = Poco::Net::IPAddress::tryParse(host, ip)
                     ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                     : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
  if (ok != 1)
    throw Poco::Net::SSLContextException("cannot require the host name " + host);
}

Poco::Timespan Milliseconds(int ms)
{
  // Timespan counts microseconds, and times below 1 ms are raised to 1: 250 gives 250000 µs, while
  // 0 or a negative value gives 1000.
  return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(ms < 1 ? 1 : ms) * 1000);
}
}  // namespace

c_TvkHttpExchange::c_TvkHttpExchange(const s_TvkAddress& address, const c_TvkHttpOptions& options)
    : m_Address(address), m_Options(options), m_Body(nullptr), m_Ended(false)
{
  try
  {
    if (m_Address.m_Https)
    {
      InitializeTls();
      Poco::Net::Context::Params params;
      params.caLocation = m_Options.m_CaLocation;
      params.verificationMode = Poco::Net::Context::VERIFY_RELAXED;
      params.loadDefaultCAs = m_Options.m_UseSystemCAs;
      params.cipherList = "HIGH:!aNULL:!eNULL:!MD5:!RC4";
      Poco::Net::Context::Ptr context =
          new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
      context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
      RequirePeerName(*context, m_Address.m_Host);
      m_Session = std::make_unique<Poco::Net::HTTPSClientSession>(m_Address.m_Host,
                                                                  m_Address.m_Port, context);
    }
    else
    {
      m_Session =
          std::make_unique<Poco::Net::HTTPClientSession>(m_Address.m_Host, m_Address.m_Port);
    }
    m_Session->setTimeout(Milliseconds(m_Options.m_ConnectTimeoutMs),
                          Milliseconds(m_Options.m_SendTimeoutMs),
                          Milliseconds(m_Options.m_ReceiveTimeoutMs));
    // Each exchange carries exactly one request, so the session does not keep the connection open
    // for another.
    m_Session->setKeepAlive(false);
  }
  catch (const Poco::Exception& e)
  {
    Translate(e, "preparing the connection to");
  }
}

c_TvkHttpExchange::~c_TvkHttpExchange()
{
  // Closing writes: a TLS session its close notice, a request stream what
  // it still buffers after a failed send.
  const c_TvkSigPipeGuard guard;
  // Abandon runs while the session still exists, so an answer not read to its end is aborted; the
  // guard covers both steps.
  Abandon();
  m_Session.reset();
}

void c_TvkHttpExchange::Translate(const std::exception& e, const char* doing)
{
  const std::string where = std::string(doing) + " " + m_Address.Describe();
  const auto* poco = dynamic_cast<const Poco::Exception*>(&e);
  const std::string detail = poco != nullptr ? poco->displayText() : std::string(e.what());
  // A c_WzException is rethrown as it is, so a client code set deeper down keeps its meaning.
  if (dynamic_cast<const c_WzException*>(&e) != nullptr)
    throw *dynamic_cast<const c_WzException*>(&e);
  if (dynamic_cast<const Poco::TimeoutException*>(&e) != nullptr)
    throw c_WzException(c_WzException::e_ErrTimeout, "time-out " + where + ": " + detail);
  if (dynamic_cast<const Poco::Net::ConnectionRefusedException*>(&e) != nullptr ||
      dynamic_cast<const Poco::Net::DNSException*>(&e) != nullptr ||
      dynamic_cast<const Poco::Net::InvalidAddressException*>(&e) != nullptr)
    throw c_WzException(c_WzException::e_ErrConnect, "cannot connect to " +
                                                         m_Address.Describe() + ": " + detail);
  // m_Body is still null until an answer has been received, so an SSL error then is a handshake or
  // certificate failure; once the body is being read, it means the connection broke.
  if (dynamic_cast<const Poco::Net::SSLException*>(&e) != nullptr)
  {
    if (m_Body == nullptr)
      throw c_WzException(c_WzException::e_ErrTls, "TLS failure " + where + ": " + detail);
    throw c_WzException(c_WzException::e_ErrStream, "the connection broke " + where + ": " + detail);
  }
  // An unreachable network or host and an unusable local address are connection failures too,
  // recognized by the errno value POCO carries.
  if (poco != nullptr && dynamic_cast<const Poco::Net::NetException*>(&e) != nullptr &&
      (poco->code() == ENETUNREACH || poco->code() == EHOSTUNREACH ||
       poco->code() == EADDRNOTAVAIL))
    throw c_WzException(c_WzException::e_ErrConnect, "cannot connect to " +
                                                         m_Address.Describe() + ": " + detail);
  if (dynamic_cast<const Poco::Net::NoMessageException*>(&e) != nullptr)
    throw c_WzException(c_WzException::e_ErrStream,
                        "the server closed the connection without an answer " + where);
  if (dynamic_cast<const Poco::Net::MessageException*>(&e) != nullptr)
    throw c_WzException(c_WzException::e_ErrAnswer, "not an HTTP answer " + where + ": " + detail);
  throw c_WzException(c_WzException::e_ErrStream, "the connection broke " + where + ": " + detail);
}

int c_TvkHttpExchange::Run(const std::string& method, const std::string& suffix,
                           const std::string& authorization, const char* contentType,
                           const std::string& body)
{
  const c_TvkSigPipeGuard guard;
  std::string path = m_Address.m_Path + suffix;
  if (path.empty())
    path = "/";
  Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
  request.setKeepAlive(false);
  if (!authorization.empty())
    request.set("Authorization", authorization);
  if (contentType != nullptr)
  {
    request.setContentType(contentType);
    request.setContentLength64(static_cast<Poco::Int64>(body.size()));
  }

  // A server may answer (413, 401, ...) and close before it has read the
  // whole body; the answer then counts, not the failed send.
  bool sendFailed = false;
  std::exception_ptr sendFailure;
  try
  {
    std::ostream& out = m_Session->sendRequest(request);
    if (contentType != nullptr && !body.empty())
    {
      std::streambuf* sink = out.rdbuf();
      size_t done = 0;
      while (done < body.size())
      {
        // The body goes straight to the stream buffer in steps of at most 1 MiB (1048576 bytes); a
        // step that writes nothing counts as a failed send.
        const size_t step = std::min<size_t>(body.size() - done, size_t(1) << 20);
        const std::streamsize n = sink->sputn(body.data() + done, static_cast<std::streamsize>(step));
        if (n <= 0)
          throw Poco::IOException("the request body could not be sent");
        done += static_cast<size_t>(n);
      }
      if (sink->pubsync() != 0)
        throw Poco::IOException("the request body could not be sent");
    }
  }
  catch (const Poco::Net::ConnectionRefusedException& e)
  {
    // Refused connections, unknown hosts, time-outs and TLS failures mean no answer can be
    // waiting, so they are translated at once.
    Translate(e, "connecting to");
  }
  catch (const Poco::Net::DNSException& e)
  {
    Translate(e, "connecting to");
  }
  catch (const Poco::TimeoutException& e)
  {
    Translate(e, "sending to");
  }
  catch (const Poco::Net::SSLException& e)
  {
    Translate(e, "connecting to");
  }
  catch (const Poco::Exception&)
  {
    // Other send failures are kept, because the server may already have answered, for instance
    // with 413 after the first megabyte of a larger body.
    sendFailed = true;
    sendFailure = std::current_exception();
  }

  if (sendFailed)
  {
    // POCO's session keeps the send failure and would only repeat it; what
    // the server answered is read from the socket instead.
    if (ReadEarlyAnswer())
      return m_Response.getStatus();
    // Without a readable early answer, the original send failure is rethrown and translated, so
    // its own cause is reported.
    try
    {
      std::rethrow_exception(sendFailure);
    }
    catch (const std::exception& first)
    {
      Translate(first, "sending to");
    }
  }
  try
  {
    m_Body = &m_Session->receiveResponse(m_Response);
  }
  catch (const Poco::Exception& e)
  {
    Translate(e, "waiting for the answer of");
  }
  return m_Response.getStatus();
}

bool c_TvkHttpExchange::ReadEarlyAnswer()
{
  std::string raw;
  try
  {
    char buffer[8192];
    Poco::Net::StreamSocket& socket = m_Session->socket();
    // The size is checked before each receive, so raw can end up one 8192-byte buffer past the 64
    // KiB bound.
    while (raw.size() < kMaxErrorBody)
    {
      const int n = socket.receiveBytes(buffer, sizeof buffer);
      if (n <= 0)
        break;
      raw.append(buffer, static_cast<size_t>(n));
      if (IsCompleteAnswer(raw))
        break;
    }
  }
  catch (const Poco::Exception&)
  {
    // A reset after the answer: what arrived before it still counts.
  }
  if (raw.empty())
    return false;
  auto stream = std::make_unique<std::istringstream>(raw);
  try
  {
    // read consumes the status line and headers and leaves the stream at the first body byte, so
    // Read serves the rest from memory.
    m_Response.read(*stream);
  }
  catch (const Poco::Exception&)
  {
    return false;
  }
  m_EarlyBody = std::move(stream);
  m_Body = m_EarlyBody.get();
  return true;
}

std::string c_TvkHttpExchange::GetMediaType() const
{
  std::string type = m_Response.getContentType();
  const size_t semicolon = type.find(';');
  if (semicolon != std::string::npos)
    type.erase(semicolon);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
    type.pop_back();
  for (char& c : type)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type;
}

size_t c_TvkHttpExchange::Read(char* dst, size_t max)
{
  // No body yet, a finished or abandoned body, and a zero max all answer 0, which callers take as
  // the end.
  if (m_Body == nullptr || m_Ended || max == 0)
    return 0;
  std::streambuf* source = m_Body->rdbuf();
  // Reading TLS may write too (alerts, key updates).
  const c_TvkSigPipeGuard guard(m_Address.m_Https);
  try
  {
    std::streamsize available = source->in_avail();
    if (available <= 0)
    {
      // sgetc may wait for the next bytes; end of stream there marks the body as ended, so later
      // calls return 0 at once.
      if (std::streambuf::traits_type::eq_int_type(source->sgetc(),
                                                   std::streambuf::traits_type::eof()))
      {
        m_Ended = true;
        return 0;
      }
      available = source->in_avail();
      // When the buffer cannot say how much it holds, one byte is read, so the call never waits
      // for more than has arrived.
      if (available <= 0)
        available = 1;
    }
    const std::streamsize want =
        available < static_cast<std::streamsize>(max) ? available : static_cast<std::streamsize>(max);
    const std::streamsize got = source->sgetn(dst, want);
    if (got <= 0)
    {
      m_Ended = true;
      return 0;
    }
    return static_cast<size_t>(got);
  }
  catch (const Poco::Exception& e)
  {
    // Marked ended before translating, so later reads return 0 and a later Abandon skips the
    // abort.
    m_Ended = true;
    Translate(e, "reading the answer of");
  }
}

std::string c_TvkHttpExchange::ReadBody(size_t limit)
{
  std::string body;
  char buffer[16 * 1024];
  for (;;)
  {
    const size_t got = Read(buffer, sizeof buffer);
    if (got == 0)
      break;
    // Checked before appending: with a limit of 65536, 60000 bytes held and 16384 more arriving,
    // the answer is refused.
    if (body.size() + got > limit)
      throw c_WzException(c_WzException::e_ErrAnswer,
                          "the answer of " + m_Address.Describe() + " is larger than the limit of " +
                              std::to_string(limit) + " bytes");
    body.append(buffer, got);
  }
  // Fewer bytes than Content-Length announced, such as 600 of 1000, means the connection ended
  // early.
  if (m_Response.hasContentLength() &&
      static_cast<Poco::Int64>(body.size()) < m_Response.getContentLength64())
    throw c_WzException(c_WzException::e_ErrStream,
                        "the answer of " + m_Address.Describe() + " was cut short");
  return body;
}

void c_TvkHttpExchange::ThrowStatus(int status)
{
  std::string message;
  try
  {
    // The error body is bounded by 64 KiB; a body that is too large, broken or not the error JSON
    // just leaves message empty, and "HTTP <status> <reason>" is used.
    const std::string body = ReadBody(kMaxErrorBody);
    TvkJson::ReadErrorMessage(body, message);
  }
  catch (const c_WzException&)
  {
    // The status alone still says what happened.
  }
  if (message.empty())
    message = "HTTP " + std::to_string(status) + " " + m_Response.getReason();
  throw c_WzException(status, message);
}

void c_TvkHttpExchange::Abandon() noexcept
{
  // A body read to its end needs no abort; in any other case, the session's connection is closed
  // without reading the rest.
  if (m_Session && !m_Ended)
  {
    const c_TvkSigPipeGuard guard(m_Address.m_Https);
    try
    {
      m_Session->abort();
    }
    catch (...)
    {
      // Already closed.
    }
  }
  m_Ended = true;
}
}  // namespace internal
}  // namespace tvkapi
