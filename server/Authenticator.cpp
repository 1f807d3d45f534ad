// Credentials, rights and the limit on failed logins.
#include "Authenticator.h"

#include <Poco/Base64Decoder.h>

#include <algorithm>
#include <sstream>

namespace WzServe
{
namespace
{
// A verified password is answered from the cache for this long; a hit does not extend it, so the
// key derivation runs again once the entry runs out.
const auto kRememberFor = std::chrono::minutes(5);
// Prune only sweeps a map once it holds more than this many entries; below that, a stale failure
// window is dropped by IsLimited when looked up, and an expired verification is skipped by its
// `until` check.
const size_t kMaxRemembered = 10000;

// Compares the header's start, ignoring case, with the lowercase `scheme` ("Basic" and "BASIC"
// both match), demands a blank right after it, and returns the rest without surrounding blanks:
// "Bearer  abc " gives "abc". False when nothing but blanks follows.
bool StartsWithScheme(const std::string& header, const char* scheme, std::string& rest)
{
  const size_t n = std::char_traits<char>::length(scheme);
  if (header.size() <= n || header[n] != ' ')
    return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i])
      return false;
  size_t start = n;
  while (start < header.size() && header[start] == ' ')
    ++start;
  size_t end = header.size();
  while (end > start && header[end - 1] == ' ')
    --end;
  rest = header.substr(start, end - start);
  return !rest.empty();
}

bool DecodeBase64(const std::string& text, std::string& out)
{
  // Any byte outside the Base64 alphabet and '=', whitespace included, is refused before decoding;
  // an exception from the decoder also gives false.
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
      return false;
  try
  {
    std::istringstream in(text);
    Poco::Base64Decoder decoder(in);
    std::ostringstream decoded;
    decoded << decoder.rdbuf();
    out = decoded.str();
    return true;
  }
  catch (...)
  {
    return false;
  }
}
}  // namespace

// A null users file gives open mode with an empty copy; the failure limit and the window are
// raised to at least 1, and the cache key is 32 random bytes kept for the life of the process.
c_Authenticator::c_Authenticator(const c_UsersFile* users, int maxFailures, int windowSeconds)
    : m_Open(users == nullptr), m_Users(users ? *users : c_UsersFile()),
      m_MaxFailures(maxFailures > 0 ? maxFailures : 1),
      m_Window(windowSeconds > 0 ? windowSeconds : 1), m_CacheKey(RandomBytes(32))
{
  // The dummy derivation uses the highest iteration count of any user, so a guessed name costs at
  // least as much as the slowest real one; with no users, or all at zero, the default count is
  // used.
  for (const s_UserEntry& u : m_Users.users)
    m_DummyIterations = std::max(m_DummyIterations, u.iterations);
  if (m_DummyIterations == 0)
    m_DummyIterations = c_UsersFile::kDefaultIterations;
}

s_Principal c_Authenticator::PrincipalOf(const s_UserEntry& user) const
{
  s_Principal who;
  who.name = user.name;
  who.admin = user.admin;
  // A "*" in a user's read or write list sets the matching all-tables flag instead of naming a
  // table.
  for (const std::string& t : user.read)
    t == "*" ? (void)(who.readAll = true) : (void)who.read.insert(t);
  for (const std::string& t : user.write)
    t == "*" ? (void)(who.writeAll = true) : (void)who.write.insert(t);
  return who;
}

void c_Authenticator::Prune(t_Clock::time_point now)
{
  // Called with m_Mutex held. Drops failure records whose window has passed and verifications that
  // have run out, but only in a map that has grown past kMaxRemembered.
  if (m_Failures.size() > kMaxRemembered)
    for (auto it = m_Failures.begin(); it != m_Failures.end();)
      it = now - it->second.windowStart > m_Window ? m_Failures.erase(it) : std::next(it);
  if (m_Verified.size() > kMaxRemembered)
    for (auto it = m_Verified.begin(); it != m_Verified.end();)
      it = it->second.until < now ? m_Verified.erase(it) : std::next(it);
}

bool c_Authenticator::IsLimited(const std::string& key, int limit, int& retryAfter)
{
  // Called with m_Mutex held. An elapsed window is erased here, so the next failure starts a fresh
  // count. retryAfter rounds the time left down to whole seconds and adds one: 2.4 s left gives 3.
  auto it = m_Failures.find(key);
  if (it == m_Failures.end())
    return false;
  const t_Clock::time_point now = t_Clock::now();
  const auto end = it->second.windowStart + m_Window;
  if (now >= end)
  {
    m_Failures.erase(it);
    return false;
  }
  if (it->second.count < limit)
    return false;
  retryAfter = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(end - now).count()) + 1;
  return true;
}

void c_Authenticator::CountFailure(const std::string& key)
{
  const t_Clock::time_point now = t_Clock::now();
  s_Failures& f = m_Failures[key];
  // The window is fixed from the first failure, not sliding: with a 60 s window, failures at 0 s
  // and 50 s count 2, and one at 61 s restarts the count at 1.
  if (f.count == 0 || now - f.windowStart >= m_Window)
  {
    f.count = 0;
    f.windowStart = now;
  }
  ++f.count;
}

bool c_Authenticator::CheckBasic(const std::string& encoded, std::string& user)
{
  std::string pair;
  if (!DecodeBase64(encoded, pair))
    return false;
  // The pair splits at the first colon, so a password may hold colons and a user name may not.
  const size_t colon = pair.find(':');
  if (colon == std::string::npos)
    return false;
  user = pair.substr(0, colon);
  const std::string password = pair.substr(colon + 1);
  // The cache key hashes the per-process key, the name, a NUL and the password, so an entry cannot
  // be matched without the process key.
  const std::string cacheKey = Sha256Hex(m_CacheKey + user + '\0' + password);
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Verified.find(cacheKey);
    // A hit must be unexpired and for the same name.
    if (it != m_Verified.end() && it->second.until > t_Clock::now() && it->second.user == user)
      return true;
  }
  // The key derivation runs outside the lock; an unknown user costs the
  // same as a known one.
  const s_UserEntry* entry = m_Users.FindUser(user);
  // An unknown user derives with a salt taken from the cache key and with the dummy iteration
  // count, then fails; that hash is never compared.
  const std::string salt = entry ? entry->salt : HexOf(m_CacheKey.substr(0, 16));
  const int iterations = entry ? entry->iterations : m_DummyIterations;
  const std::string hash = DerivePasswordHash(password, salt, iterations);
  if (!entry || !ConstantTimeEquals(hash, entry->hash))
    return false;
  // The lock covers only the cache update; the derivation above ran without it, so other requests
  // do not wait behind it.
  std::lock_guard<std::mutex> lock(m_Mutex);
  Prune(t_Clock::now());
  m_Verified[cacheKey] = s_Verified{user, t_Clock::now() + kRememberFor};
  return true;
}

bool c_Authenticator::CheckToken(const std::string& token, std::string& user)
{
  // Only SHA-256 hex digests of tokens are kept; the first match names the user, and a token whose
  // user the file no longer holds is refused.
  const std::string hash = Sha256Hex(token);
  for (const s_TokenEntry& t : m_Users.tokens)
    if (ConstantTimeEquals(t.hash, hash))
    {
      user = t.user;
      return m_Users.FindUser(user) != nullptr;
    }
  return false;
}

c_Authenticator::e_Result c_Authenticator::Authenticate(const std::string& authorization,
                                                        const std::string& client,
                                                        s_Principal& who, int& retryAfter)
{
  // Open mode grants admin rights with an empty name and counts no failures.
  if (m_Open)
  {
    who = s_Principal();
    who.admin = true;
    return e_Granted;
  }
  std::string rest;
  const bool basic = StartsWithScheme(authorization, "basic", rest);
  // Bearer is tried only when the header is not Basic; any other scheme is refused without
  // counting as a failure.
  const bool bearer = !basic && StartsWithScheme(authorization, "bearer", rest);
  if (!basic && !bearer)
    return e_Refused;

  // The pair key names the user for Basic (the name is not secret); a
  // client address alone counts every failure, with a higher limit.
  std::string claimed;
  // The claimed name comes from credentials not yet verified; an undecodable value gives an empty
  // name, which still forms its own pair key.
  if (basic)
  {
    std::string pair;
    if (DecodeBase64(rest, pair))
      claimed = pair.substr(0, pair.find(':'));
  }
  const std::string pairKey = client + (basic ? "\nuser\n" + claimed : std::string("\ntoken"));
  const std::string clientKey = client + "\nany";
  {
    // The lock is released before the check below because CheckBasic takes m_Mutex itself and
    // std::mutex is not recursive. With maxFailures 5, a client and name pair is stopped after 5
    // failures and the client as a whole after 50.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (IsLimited(pairKey, m_MaxFailures, retryAfter) ||
        IsLimited(clientKey, m_MaxFailures * 10, retryAfter))
      return e_Limited;
  }
  std::string user;
  const bool ok = basic ? CheckBasic(rest, user) : CheckToken(rest, user);
  if (!ok)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Prune(t_Clock::now());
    // A failure counts against both keys.
    CountFailure(pairKey);
    CountFailure(clientKey);
    return e_Refused;
  }
  // Both checks succeed only for a user the file holds, so FindUser is non-null here.
  who = PrincipalOf(*m_Users.FindUser(user));
  return e_Granted;
}
}  // namespace WzServe
