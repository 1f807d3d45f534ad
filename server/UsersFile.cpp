// The users file: reading, writing, users and tokens, and the hashing.
#include "UsersFile.h"

#include "JsonText.h"
#include "TableDef.h"

#include <Poco/DigestEngine.h>
#include <Poco/HMACEngine.h>
#include <Poco/PBKDF2Engine.h>
#include <Poco/SHA2Engine.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WzServe
{
namespace
{
// SHA-256 with the block and digest sizes POCO's HMAC engine asks for.
class c_Sha256Engine : public Poco::SHA2Engine
{
public:
  // POCO's HMAC engine reads BLOCK_SIZE and DIGEST_SIZE from the engine type it wraps; 64 and 32
  // are SHA-256's block and digest sizes in bytes.
  enum
  {
    BLOCK_SIZE = 64,
    DIGEST_SIZE = 32
  };
  c_Sha256Engine() : Poco::SHA2Engine(Poco::SHA2Engine::SHA_256) {}
};

// An absent member is an empty list, not an error, so an entry may leave out "read" or "write"; a
// present member must be an array of texts.
std::vector<std::string> ReadNames(const rapidjson::Value& user, const char* member)
{
  std::vector<std::string> names;
  auto it = user.FindMember(member);
  if (it == user.MemberEnd())
    return names;
  if (!it->value.IsArray())
    throw std::runtime_error(std::string("users file: \"") + member + "\" must be an array");
  for (const rapidjson::Value& n : it->value.GetArray())
  {
    if (!n.IsString())
      throw std::runtime_error(std::string("users file: \"") + member + "\" holds a non-text");
    names.emplace_back(n.GetString(), n.GetStringLength());
  }
  return names;
}

// A required text member: one that is absent or not a string throws, naming the member but not the
// entry.
std::string ReadText(const rapidjson::Value& object, const char* member)
{
  auto it = object.FindMember(member);
  if (it == object.MemberEnd() || !it->value.IsString())
    throw std::runtime_error(std::string("users file: an entry lacks \"") + member + "\"");
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

void AppendNames(std::string& out, const std::vector<std::string>& names)
{
  out += '[';
  for (size_t i = 0; i < names.size(); ++i)
  {
    if (i)
      out += ',';
    AppendJsonString(out, names[i]);
  }
  out += ']';
}
}  // namespace

// getrandom may return fewer bytes than asked, so the loop continues from `done` until `count`
// bytes are filled. An interruption by a signal is retried; any other failure throws.
std::string RandomBytes(size_t count)
{
  std::string bytes(count, '\0');
  size_t done = 0;
  while (done < count)
  {
    ssize_t n = getrandom(&bytes[done], count - done, 0);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      throw std::runtime_error("no random bytes from the system");
    }
    done += static_cast<size_t>(n);
  }
  return bytes;
}

// Each byte becomes two lowercase digits, high nibble first: byte 0xA7 gives "a7", so the result
// is twice as long as the input.
std::string HexOf(const std::string& bytes)
{
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes)
  {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return hex;
}

std::string Sha256Hex(const std::string& text)
{
  c_Sha256Engine engine;
  engine.update(text);
  return Poco::DigestEngine::digestToHex(engine.digest());
}

// The salt is used as the exact text given. AddUser passes the hex text it stores, so a password
// check must pass the stored hex salt too. 32 is the key length in bytes, which gives 64 hex
// digits.
std::string DerivePasswordHash(const std::string& password, const std::string& salt,
                               int iterations)
{
  Poco::PBKDF2Engine<Poco::HMACEngine<c_Sha256Engine>> kdf(salt, static_cast<unsigned>(iterations),
                                                          32);
  kdf.update(password);
  return Poco::DigestEngine::digestToHex(kdf.digest());
}

bool ConstantTimeEquals(const std::string& a, const std::string& b)
{
  // A length difference counts as a mismatch up front, and the loop still runs over the longer
  // text with missing bytes read as 0. For example, "ab" against "abc" starts with diff 1 and
  // compares three pairs.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::string& longer = a.size() >= b.size() ? a : b;
  for (size_t i = 0; i < longer.size(); ++i)
  {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

c_UsersFile c_UsersFile::Load(const std::string& path)
{
  c_UsersFile file;
  std::ifstream in(path, std::ios::binary);
  // Only a missing file counts as empty; any other open failure throws with the system's reason.
  if (!in)
  {
    if (errno == ENOENT)
      return file;
    throw std::runtime_error("cannot read the users file " + path + ": " + std::strerror(errno));
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string json = text.str();
  rapidjson::Document doc;
  // Validating the encoding rejects ill-formed UTF-8, and iterative parsing avoids recursion on
  // deeply nested input.
  doc.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(json.data(),
                                                                                   json.size());
  if (doc.HasParseError())
    throw std::runtime_error("users file " + path + ": " +
                             rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                             std::to_string(doc.GetErrorOffset()));
  if (!doc.IsObject())
    throw std::runtime_error("users file " + path + ": a JSON object is needed");
  auto users = doc.FindMember("users");
  if (users != doc.MemberEnd())
  {
    if (!users->value.IsArray())
      throw std::runtime_error("users file: \"users\" must be an array");
    for (const rapidjson::Value& u : users->value.GetArray())
    {
      if (!u.IsObject())
        throw std::runtime_error("users file: every user must be an object");
      s_UserEntry user;
      user.name = ReadText(u, "name");
      user.salt = ReadText(u, "salt");
      user.hash = ReadText(u, "hash");
      // Only this one key derivation is accepted; any other value throws, and so does a missing
      // kdf through ReadText.
      if (ReadText(u, "kdf") != "pbkdf2-sha256")
        throw std::runtime_error("users file: user \"" + user.name + "\" has an unknown kdf");
      auto iterations = u.FindMember("iterations");
      // Iterations must be a positive int here. The higher kMinIterations floor is enforced only
      // by AddUser, so a loaded file may hold users with fewer rounds.
      if (iterations == u.MemberEnd() || !iterations->value.IsInt() ||
          iterations->value.GetInt() < 1)
        throw std::runtime_error("users file: user \"" + user.name + "\" lacks iterations");
      user.iterations = iterations->value.GetInt();
      auto admin = u.FindMember("admin");
      // A missing or non-boolean admin member reads as false rather than failing.
      user.admin = admin != u.MemberEnd() && admin->value.IsBool() && admin->value.GetBool();
      user.read = ReadNames(u, "read");
      user.write = ReadNames(u, "write");
      file.users.push_back(std::move(user));
    }
  }
  auto tokens = doc.FindMember("tokens");
  if (tokens != doc.MemberEnd())
  {
    if (!tokens->value.IsArray())
      throw std::runtime_error("users file: \"tokens\" must be an array");
    for (const rapidjson::Value& t : tokens->value.GetArray())
    {
      if (!t.IsObject())
        throw std::runtime_error("users file: every token must be an object");
      s_TokenEntry token;
      token.id = ReadText(t, "id");
      token.user = ReadText(t, "user");
      token.hash = ReadText(t, "hash");
      file.tokens.push_back(std::move(token));
    }
  }
  return file;
}

void c_UsersFile::Save(const std::string& path) const
{
  // The JSON is built by hand, one user or token per line. Names, ids and table names go through
  // AppendJsonString, while salt and hash are copied between quotes as they stand.
  std::string json = "{\"users\":[";
  for (size_t i = 0; i < users.size(); ++i)
  {
    const s_UserEntry& u = users[i];
    json += i ? ",\n  " : "\n  ";
    json += "{\"name\":";
    AppendJsonString(json, u.name);
    json += ",\"salt\":\"" + u.salt + "\",\"hash\":\"" + u.hash +
            "\",\"kdf\":\"pbkdf2-sha256\",\"iterations\":" + std::to_string(u.iterations);
    json += std::string(",\"admin\":") + (u.admin ? "true" : "false") + ",\"read\":";
    AppendNames(json, u.read);
    json += ",\"write\":";
    AppendNames(json, u.write);
    json += '}';
  }
  json += "],\n\"tokens\":[";
  for (size_t i = 0; i < tokens.size(); ++i)
  {
    const s_TokenEntry& t = tokens[i];
    json += i ? ",\n  " : "\n  ";
    json += "{\"id\":";
    AppendJsonString(json, t.id);
    json += ",\"user\":";
    AppendJsonString(json, t.user);
    json += ",\"hash\":\"" + t.hash + "\"}";
  }
  json += "]}\n";

  // The file is written to a sibling and then renamed over `path`, so readers see either the old
  // or the new whole file. The fsync comes first so the new contents are on disk before the
  // rename.
  const std::string temporary = path + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < json.size())
  {
    ssize_t n = ::write(fd, json.data() + done, json.size() - done);
    // An interrupted write is retried. An error or a zero-byte write closes and removes the
    // temporary file, so no partial copy is left.
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
    {
      int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(error));
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0)
  {
    int error = errno;
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
  }
}

// The pointer points into `users` and may become invalid once AddUser or RemoveUser changes the
// vector.
const s_UserEntry* c_UsersFile::FindUser(const std::string& name) const
{
  for (const s_UserEntry& u : users)
    if (u.name == name)
      return &u;
  return nullptr;
}

void c_UsersFile::AddUser(const std::string& name, const std::string& password, bool admin,
                          const std::vector<std::string>& read,
                          const std::vector<std::string>& write, int iterations)
{
  // A ':' is refused on top of what IsAcceptableName checks.
  if (!IsAcceptableName(name) || name.find(':') != std::string::npos)
    throw std::runtime_error("a user name is 1 to 255 bytes of UTF-8 without control "
                             "characters and without ':'");
  if (iterations < kMinIterations)
    throw std::runtime_error("at least " + std::to_string(kMinIterations) +
                             " key-derivation rounds are needed");
  s_UserEntry user;
  user.name = name;
  // 16 random bytes become a 32-digit hex salt, fresh on every call, so re-adding a user with the
  // same password stores a different hash.
  user.salt = HexOf(RandomBytes(16));
  user.iterations = iterations;
  user.hash = DerivePasswordHash(password, user.salt, iterations);
  user.admin = admin;
  user.read = read;
  user.write = write;
  // An existing user of the same name is overwritten in place, keeping its position and the tokens
  // that name it; otherwise the user is appended.
  for (s_UserEntry& u : users)
    if (u.name == name)
    {
      u = user;
      return;
    }
  users.push_back(user);
}

bool c_UsersFile::RemoveUser(const std::string& name)
{
  for (size_t i = 0; i < users.size(); ++i)
    if (users[i].name == name)
    {
      users.erase(users.begin() + static_cast<long>(i));
      // Tokens refer to their user by name, so every token of the removed user is dropped with it.
      std::vector<s_TokenEntry> kept;
      for (const s_TokenEntry& t : tokens)
        if (t.user != name)
          kept.push_back(t);
      tokens.swap(kept);
      return true;
    }
  return false;
}

std::string c_UsersFile::AddToken(const std::string& user)
{
  if (!FindUser(user))
    throw std::runtime_error("no user \"" + user + "\"");
  // The returned token is 32 random bytes written as 64 hex digits; only the SHA-256 hex of that
  // text is kept.
  const std::string token = HexOf(RandomBytes(32));
  s_TokenEntry entry;
  // The id is 4 random bytes written as 8 hex digits.
  entry.id = HexOf(RandomBytes(4));
  entry.user = user;
  entry.hash = Sha256Hex(token);
  tokens.push_back(entry);
  return token;
}

bool c_UsersFile::RemoveToken(const std::string& id)
{
  // Only the first token with this id is removed.
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].id == id)
    {
      tokens.erase(tokens.begin() + static_cast<long>(i));
      return true;
    }
  return false;
}
}  // namespace WzServe
