// Connection strings: ordered (key, value) pairs of UTF-8 text parsed from
// "key=value;key=value". Lookups ignore letter case and find the first pair.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <string>
#include <utility>
#include <vector>

class WZDB_API c_WzKeyValue
{
public:
  c_WzKeyValue();
  // Parses `text` as SetKeyValueString does (nothing for an empty text).
  c_WzKeyValue(const std::string& text);
  c_WzKeyValue(const c_WzKeyValue& other);
  c_WzKeyValue& operator=(const c_WzKeyValue& other);
  ~c_WzKeyValue();

  // Appends the pairs of `text`: segments separated by ";", the key before
  // the first "=", the value after the last "="; segments with an empty key are
  // skipped, a segment without "=" is a key with an empty value. Nothing is
  // trimmed or unquoted. REQUIRES: text is not null.
  void SetKeyValueString(const char* text);

  // Replaces the value of the first pair whose key matches (ignoring case), or
  // appends a new pair. A null value stores an empty value.
  void SetKey(const char* key, const char* value);
  // As above with a wide value, stored as UTF-8.
  void SetKey(const char* key, const wchar_t* value);

  // The value of the first pair whose key matches ignoring case, or null.
  // The pointer stays valid until the pairs change.
  const char* GetValue(const char* key) const;
  // The same lookup giving the modifiable value; null for a null key or a miss.
  std::string* Find(const char* key);

  // Removes the first pair whose key equals `key` exactly (letter case counts).
  void ClearKey(const char* key);
  // Removes all pairs.
  void Empty();

  // Appends every pair as key=value to `out`, each preceded by ";" when `out`
  // is not empty at that moment.
  void AsConnectionString(std::string& out) const;

  // The stored pairs in order.
  const std::vector<std::pair<std::string, std::string>>& GetPairs() const { return m_Pairs; }

private:
  const std::pair<std::string, std::string>* FindPair(const char* key) const;

  std::vector<std::pair<std::string, std::string>> m_Pairs;
};
