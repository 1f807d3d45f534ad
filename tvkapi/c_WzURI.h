// c_WzURI: an address value (the text of an http or https URL). It is only
// held and copied here; c_HttpWzTable reads it when a request is made and
// refuses an address it cannot use (c_WzException code e_ErrAddress).
#pragma once

#include <tvkapi/TvkExport.h>

#include <string>

namespace tvkapi
{
class TVKAPI_API c_WzURI
{
public:
  // Unset: empty() is true.
  c_WzURI();
  // From a text; null gives an unset address.
  explicit c_WzURI(const char* text);
  explicit c_WzURI(const std::string& text);
  c_WzURI(const c_WzURI& other);
  c_WzURI& operator=(const c_WzURI& other);
  // Null gives an unset address.
  c_WzURI& operator=(const char* text);
  c_WzURI& operator=(const std::string& text);
  ~c_WzURI();

  // True for an unset (empty) address.
  bool empty() const { return m_Text.empty(); }
  // The text; valid until the address changes.
  const char* c_str() const { return m_Text.c_str(); }
  const std::string& str() const { return m_Text; }

  bool operator==(const c_WzURI& other) const { return m_Text == other.m_Text; }
  bool operator!=(const c_WzURI& other) const { return m_Text != other.m_Text; }

private:
  std::string m_Text;
};
}  // namespace tvkapi
