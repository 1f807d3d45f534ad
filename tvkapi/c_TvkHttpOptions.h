// c_TvkHttpOptions: how requests reach the server: time-outs and, for https
// addresses, which certificate authorities are trusted. The server's
// certificate is always verified (chain and host name).
#pragma once

#include <tvkapi/TvkExport.h>

#include <string>

namespace tvkapi
{
class TVKAPI_API c_TvkHttpOptions
{
public:
  c_TvkHttpOptions();
  c_TvkHttpOptions(const c_TvkHttpOptions& other);
  c_TvkHttpOptions& operator=(const c_TvkHttpOptions& other);
  ~c_TvkHttpOptions();

  // Milliseconds to wait for the connection (and TLS handshake).
  int m_ConnectTimeoutMs;
  // Milliseconds one send may block (a server that stops reading the body).
  int m_SendTimeoutMs;
  // Milliseconds to wait for each piece of the answer; a server that stays
  // silent longer fails the request (or the reader) with e_ErrTimeout.
  int m_ReceiveTimeoutMs;
  // PEM file (or directory of hashed PEM files) of trusted authorities for
  // https; empty: none besides the system's.
  std::string m_CaLocation;
  // Also trust the system's authorities.
  bool m_UseSystemCAs;
  // Largest JSON answer (describe, list, write results) read, in bytes.
  size_t m_MaxJsonAnswerBytes;
};
}  // namespace tvkapi
