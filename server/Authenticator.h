// c_Authenticator checks the credentials of a request (HTTP Basic with a user
// and password, or a Bearer access token) against a users file and says
// what the caller may do. Failed logins are counted per client address and
// user name; past the limit every attempt of that pair is refused for the
// rest of the window. A verified password is remembered for a few minutes
// under a keyed hash of the credentials, so clients that send Basic
// credentials with every request do not pay the key derivation each time.
// Thread-safe; nothing it logs or returns holds a secret.
#pragma once

#include "UsersFile.h"

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace WzServe
{
// Who a request comes from and what it may touch.
struct s_Principal
{
  std::string name;  // empty in open mode
  bool admin = false;
  bool readAll = false;
  bool writeAll = false;
  std::set<std::string> read;
  std::set<std::string> write;

  bool CanRead(const std::string& table) const
  {
    return admin || readAll || read.count(table) > 0;
  }
  bool CanWrite(const std::string& table) const
  {
    return admin || writeAll || write.count(table) > 0;
  }
};

class c_Authenticator
{
public:
  enum e_Result
  {
    e_Granted,
    e_Refused,  // no, malformed or wrong credentials: 401
    e_Limited   // too many failures: 429
  };

  // Open mode (every caller may do everything) when `users` is null.
  c_Authenticator(const c_UsersFile* users, int maxFailures, int windowSeconds);

  bool IsOpen() const { return m_Open; }
  const c_UsersFile& GetUsers() const { return m_Users; }

  // Checks the Authorization header of a request from `client`. On
  // e_Granted `who` is filled; on e_Limited `retryAfter` is the seconds to
  // wait.
  e_Result Authenticate(const std::string& authorization, const std::string& client,
                        s_Principal& who, int& retryAfter);

private:
  using t_Clock = std::chrono::steady_clock;
  struct s_Failures
  {
    int count = 0;
    t_Clock::time_point windowStart;
  };
  struct s_Verified
  {
    std::string user;
    t_Clock::time_point until;
  };

  bool CheckBasic(const std::string& encoded, std::string& user);
  bool CheckToken(const std::string& token, std::string& user);
  s_Principal PrincipalOf(const s_UserEntry& user) const;
  // Whether `key` is over its limit now; the seconds left in `retryAfter`.
  bool IsLimited(const std::string& key, int limit, int& retryAfter);
  void CountFailure(const std::string& key);
  void Prune(t_Clock::time_point now);

  const bool m_Open;
  c_UsersFile m_Users;
  const int m_MaxFailures;
  const std::chrono::seconds m_Window;
  const std::string m_CacheKey;  // random, per process
  int m_DummyIterations = 0;     // the key derivation an unknown user costs

  std::mutex m_Mutex;
  std::map<std::string, s_Failures> m_Failures;
  std::map<std::string, s_Verified> m_Verified;
};
}  // namespace WzServe
