// c_UsersFile: the users and access tokens of a table server, kept in a JSON
// file that `wzdb serve user ...` and `wzdb serve token ...` write. Passwords
// are stored only as salted PBKDF2-HMAC-SHA256 hashes, tokens only as
// SHA-256 hashes: the file holds nothing that lets a reader log in.
#pragma once

#include <string>
#include <vector>

namespace WzServe
{
struct s_UserEntry
{
  std::string name;
  std::string salt;  // hexadecimal
  std::string hash;  // hexadecimal PBKDF2-HMAC-SHA256 of the password
  int iterations = 0;
  bool admin = false;
  std::vector<std::string> read;   // table names, or "*"
  std::vector<std::string> write;  // table names, or "*"
};

struct s_TokenEntry
{
  std::string id;    // a short random name to remove it by
  std::string user;  // the user whose rights it carries
  std::string hash;  // hexadecimal SHA-256 of the token
};

class c_UsersFile
{
public:
  static const int kDefaultIterations = 100000;
  static const int kMinIterations = 1000;

  std::vector<s_UserEntry> users;
  std::vector<s_TokenEntry> tokens;

  // Reads a users file; a missing file is an empty one. Throws
  // std::runtime_error naming the problem when the file is malformed.
  static c_UsersFile Load(const std::string& path);
  // Writes the file (owner read and write only), replacing it atomically.
  // Throws std::runtime_error on failure.
  void Save(const std::string& path) const;

  // Adds or replaces a user with a fresh salt; throws std::runtime_error for
  // an unusable name or too few iterations.
  void AddUser(const std::string& name, const std::string& password, bool admin,
               const std::vector<std::string>& read, const std::vector<std::string>& write,
               int iterations = kDefaultIterations);
  // Removes the user and its tokens; false when there is none.
  bool RemoveUser(const std::string& name);
  // Issues a token for an existing user and returns it (it is not stored);
  // throws std::runtime_error when there is no such user.
  std::string AddToken(const std::string& user);
  bool RemoveToken(const std::string& id);

  const s_UserEntry* FindUser(const std::string& name) const;
};

// Cryptographic helpers of the users file and the authenticator.
std::string RandomBytes(size_t count);
std::string HexOf(const std::string& bytes);
std::string Sha256Hex(const std::string& text);
// PBKDF2-HMAC-SHA256 of the password with the salt bytes, 32 bytes, in hex.
std::string DerivePasswordHash(const std::string& password, const std::string& salt,
                               int iterations);
// Compares without an early exit, so the time says nothing about where two
// texts differ.
bool ConstantTimeEquals(const std::string& a, const std::string& b);
}  // namespace WzServe
