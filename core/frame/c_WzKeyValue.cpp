// Connection-string pairs.
#include "c_WzKeyValue.h"

#include <wzdb/platform/WzUnicode.h>

#include <cstring>
#include <strings.h>

c_WzKeyValue::c_WzKeyValue() = default;

c_WzKeyValue::c_WzKeyValue(const std::string& text)
{
  if (!text.empty())
    SetKeyValueString(text.c_str());
}

c_WzKeyValue::c_WzKeyValue(const c_WzKeyValue& other) = default;
c_WzKeyValue& c_WzKeyValue::operator=(const c_WzKeyValue& other) = default;
c_WzKeyValue::~c_WzKeyValue() = default;

void c_WzKeyValue::SetKeyValueString(const char* text)
{
  const char* p = text;
  while (*p)
  {
    // Each pass takes one segment, up to the next ';' or the end of the text.
    const char* end = std::strchr(p, ';');
    if (!end)
      end = p + std::strlen(p);
    // memchr is bounded to the segment, so an '=' from a later segment is never found.
    const char* firstEq = static_cast<const char*>(std::memchr(p, '=', end - p));
    if (!firstEq)
    {
      // Empty segments, as in "a=1;;b=2", add nothing.
      if (end > p)
        m_Pairs.emplace_back(std::string(p, end), std::string());
    }
    else if (firstEq > p)
    {
      // The value starts after the last '=': "a=b=c" gives key "a" and value "c".
      const char* lastEq = firstEq;
      for (const char* q = firstEq + 1; q < end; ++q)
        if (*q == '=')
          lastEq = q;
      m_Pairs.emplace_back(std::string(p, firstEq), std::string(lastEq + 1, end));
    }
    // With a trailing ';' as in "a=1;", p moves to the terminator and the loop ends with no empty
    // pair.
    if (!*end)
      break;
    p = end + 1;
  }
}

void c_WzKeyValue::SetKey(const char* key, const char* value)
{
  if (!key)
    return;
  // The lookup ignores case, so SetKey("KEY", "x") replaces the value of "Key" and keeps the
  // stored spelling of the key.
  if (std::string* existing = Find(key))
    existing->assign(value ? value : "");
  else
    m_Pairs.emplace_back(key, value ? value : "");
}

void c_WzKeyValue::SetKey(const char* key, const wchar_t* value)
{
  if (!value)
  {
    SetKey(key, static_cast<const char*>(nullptr));
    return;
  }
  std::string utf8 = WzWideToUtf8(value);
  SetKey(key, utf8.c_str());
}

const std::pair<std::string, std::string>* c_WzKeyValue::FindPair(const char* key) const
{
  if (!key)
    return nullptr;
  for (const auto& pair : m_Pairs)
    if (::strcasecmp(pair.first.c_str(), key) == 0)
      return &pair;
  return nullptr;
}

const char* c_WzKeyValue::GetValue(const char* key) const
{
  const auto* pair = FindPair(key);
  return pair ? pair->second.c_str() : nullptr;
}

std::string* c_WzKeyValue::Find(const char* key)
{
  const auto* pair = FindPair(key);
  // The const_cast is sound, because the pair found lives in m_Pairs, which this non-const method
  // may change.
  return pair ? const_cast<std::string*>(&pair->second) : nullptr;
}

void c_WzKeyValue::ClearKey(const char* key)
{
  if (!key)
    return;
  for (auto it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
  {
    // Unlike FindPair, this comparison counts letter case, so "key" does not remove "Key".
    if (it->first == key)
    {
      m_Pairs.erase(it);
      return;
    }
  }
}

void c_WzKeyValue::Empty()
{
  m_Pairs.clear();
}

void c_WzKeyValue::AsConnectionString(std::string& out) const
{
  for (const auto& pair : m_Pairs)
  {
    // An `out` that is already non-empty gets a ';' before the first pair as well.
    if (!out.empty())
      out += ';';
    out += pair.first;
    out += '=';
    out += pair.second;
  }
}
