// The parts of an http or https address that a request needs. Addresses
// are read strictly: a scheme other than http and https, a missing host, a
// bad port, credentials in the address, a query or fragment, or characters
// that cannot stand in a request line are refused with c_WzException
// (e_ErrAddress). Messages name the address without anything after the host.
#pragma once

#include <cstdint>
#include <string>

namespace tvkapi
{
class c_WzURI;

namespace internal
{
struct s_TvkAddress
{
  bool m_Https = false;
  std::string m_Host;  // without brackets for IPv6
  uint16_t m_Port = 0;
  std::string m_Path;  // percent-encoded as given, never ending in '/' (may be empty)

  // "host:port" for messages.
  std::string Describe() const;
};

s_TvkAddress ParseAddress(const c_WzURI& address);
}  // namespace internal
}  // namespace tvkapi
