/*
 * Wraps a std::string as an address value; a null text, in construction or assignment, becomes the
 * empty string.
 */
#include "c_WzURI.h"

namespace tvkapi
{
c_WzURI::c_WzURI() = default;

// std::string cannot be built from a null pointer, hence the check.
c_WzURI::c_WzURI(const char* text) : m_Text(text != nullptr ? text : "")
{
}

c_WzURI::c_WzURI(const std::string& text) : m_Text(text)
{
}

c_WzURI::c_WzURI(const c_WzURI& other) = default;
c_WzURI& c_WzURI::operator=(const c_WzURI& other) = default;

c_WzURI& c_WzURI::operator=(const char* text)
{
  if (text != nullptr)
    m_Text.assign(text);
  else
    m_Text.clear();
  return *this;
}

c_WzURI& c_WzURI::operator=(const std::string& text)
{
  m_Text = text;
  return *this;
}

c_WzURI::~c_WzURI() = default;
}  // namespace tvkapi
