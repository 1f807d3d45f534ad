// Addresses, their encoding and the credentials' header values.
#include <tvkapi/c_TvkCredentials.h>
#include <tvkapi/c_WzException.h>
#include <tvkapi/c_WzURI.h>
#include <tvkapi/c_WzUrlBuilder.h>

#include "internal/TvkAddress.h"

#include <gtest/gtest.h>

using namespace tvkapi;

namespace
{
// Runs `call` and returns the code of a c_WzException it throws, or 0 when nothing is thrown;
// other exceptions pass through.
int CodeOf(const std::function<void()>& call)
{
  try
  {
    call();
  }
  catch (const c_WzException& e)
  {
    return e.GetCode();
  }
  return 0;
}
}  // namespace

// A default object, a null assignment and null construction all give an empty address, while copy
// construction and assignment keep the text.
TEST(TvkUri, NullAndEmptyTextsGiveAnUnsetAddress)
{
  c_WzURI uri;
  EXPECT_TRUE(uri.empty());
  uri = "http://h:1";
  EXPECT_FALSE(uri.empty());
  uri = static_cast<const char*>(nullptr);
  EXPECT_TRUE(uri.empty());
  EXPECT_TRUE(c_WzURI(static_cast<const char*>(nullptr)).empty());
  c_WzURI copy(c_WzURI("http://a"));
  EXPECT_STREQ(copy.c_str(), "http://a");
  c_WzURI other;
  other = copy;
  EXPECT_EQ(other, copy);
}

TEST(TvkUrlBuilder, TableNamesBecomeOnePercentEncodedSegment)
{
  struct s_Case
  {
    const char* app;
    std::string table;
    const char* expected;
  };
  // Trailing slashes on the base collapse before "/tables/". The name always becomes one segment:
  // reserved characters, spaces, '%', non-ASCII and control bytes are percent-encoded. "." and
  // ".." are encoded whole so they cannot act as dot segments, while "a..b" and the characters
  // -_.~ pass unchanged.
  const s_Case cases[] = {
      {"http://127.0.0.1:8080", "roads", "http://127.0.0.1:8080/tables/roads"},
      {"http://127.0.0.1:8080/", "roads", "http://127.0.0.1:8080/tables/roads"},
      {"https://h/wz//", "Roads_1-a.b~", "https://h/wz/tables/Roads_1-a.b~"},
      {"http://h", "a b/c?d#e", "http://h/tables/a%20b%2Fc%3Fd%23e"},
      {"http://h", "100%", "http://h/tables/100%25"},
      {"http://h", "stra\xC3\x9F" "e", "http://h/tables/stra%C3%9Fe"},
      {"http://h", "..", "http://h/tables/%2E%2E"},
      {"http://h", ".", "http://h/tables/%2E"},
      {"http://h", "a..b", "http://h/tables/a..b"},
      {"http://h", "x'; DROP--", "http://h/tables/x%27%3B%20DROP--"},
      {"http://h", std::string("n\0ul", 4), "http://h/tables/n%00ul"},
      {"http://h", "\r\n", "http://h/tables/%0D%0A"},
  };
  for (const s_Case& c : cases)
  {
    c_WzURI out;
    c_WzUrlBuilder(c_WzURI(c.app)).GetUrlWzTable(c.table, out);
    EXPECT_EQ(out.str(), c.expected) << c.table;
  }
  c_WzURI list;
  c_WzUrlBuilder(c_WzURI("http://h/p/")).GetUrlWzTables(list);
  EXPECT_EQ(list.str(), "http://h/p/tables");
}

TEST(TvkAddress, UsableAddressesAreSplitIntoHostPortAndPath)
{
  struct s_Case
  {
    const char* text;
    bool https;
    const char* host;
    int port;
    const char* path;
  };
  // The scheme is matched case-insensitively while the host keeps its case. Default ports are 80
  // and 443, a trailing slash is dropped, escapes stay as written, IPv6 brackets are removed, and
  // 65535 is accepted.
  const s_Case cases[] = {
      {"http://127.0.0.1:8080/tables/roads", false, "127.0.0.1", 8080, "/tables/roads"},
      {"HTTPS://Example.org/wz/tables/a%2Fb/", true, "Example.org", 443, "/wz/tables/a%2Fb"},
      {"http://h", false, "h", 80, ""},
      {"http://[::1]:9/t", false, "::1", 9, "/t"},
      {"https://h:65535", true, "h", 65535, ""},
  };
  for (const s_Case& c : cases)
  {
    internal::s_TvkAddress a = internal::ParseAddress(c_WzURI(c.text));
    EXPECT_EQ(a.m_Https, c.https) << c.text;
    EXPECT_EQ(a.m_Host, c.host) << c.text;
    EXPECT_EQ(a.m_Port, c.port) << c.text;
    EXPECT_EQ(a.m_Path, c.path) << c.text;
  }
}

TEST(TvkAddress, UnusableAddressesAreRefusedWithoutEchoingThem)
{
  // Each of these must fail with e_ErrAddress: other or missing schemes, an empty host, ports
  // outside 1..65535 or with non-digits, user info, query, fragment, raw spaces and line breaks,
  // bad escapes, an unclosed bracket, and a control byte in the host.
  const char* cases[] = {
      "",
      "ftp://h/x",
      "h:80/x",
      "http://",
      "http://:80/x",
      "http://h:0/x",
      "http://h:65536/x",
      "http://h:8o/x",
      "http://user:secret@h/x",
      "http://h/x?y=1",
      "http://h/x#frag",
      "http://h/a b",
      "http://h/a\r\nX-Injected: 1",
      "http://h/a%zz",
      "http://h/a%2",
      "http://[::1/x",
      "http://h\x01/x",
  };
  for (const char* text : cases)
  {
    try
    {
      internal::ParseAddress(c_WzURI(text));
      ADD_FAILURE() << "accepted: " << text;
    }
    catch (const c_WzException& e)
    {
      EXPECT_EQ(e.GetCode(), c_WzException::e_ErrAddress) << text;
      // The user-info case holds "secret"; the message must not repeat it.
      EXPECT_EQ(e.GetMessage().find("secret"), std::string::npos);
    }
  }
}

TEST(TvkCredentials, HeaderValuesForBasicAndBearer)
{
  std::string header;
  c_TvkCredentials none;
  // Without credentials the result is false and the header stays empty.
  EXPECT_FALSE(none.GetAuthorization(header));
  EXPECT_TRUE(header.empty());

  c_TvkCredentials basic;
  basic.Set("alice", "secret");
  ASSERT_TRUE(basic.GetAuthorization(header));
  EXPECT_EQ(header, "Basic YWxpY2U6c2VjcmV0");

  // A password may be empty, and any bytes of UTF-8 travel.
  basic.Set("J\xC3\xB6rg", nullptr);
  // A null password counts as empty and still gives a Basic header.
  ASSERT_TRUE(basic.GetAuthorization(header));
  EXPECT_EQ(header, "Basic SsO2cmc6");

  // The token wins over user and password; null clears it again.
  basic.SetAccessToken("tok.EN-1_~+/=");
  ASSERT_TRUE(basic.GetAuthorization(header));
  EXPECT_EQ(header, "Bearer tok.EN-1_~+/=");
  // Clearing the token falls back to Basic with the stored user.
  basic.SetAccessToken(nullptr);
  ASSERT_TRUE(basic.GetAuthorization(header));
  EXPECT_EQ(header.rfind("Basic ", 0), 0u);

  // Null user: nothing to send even with a password.
  c_TvkCredentials onlyPassword;
  onlyPassword.Set(nullptr, "pw");
  // A user is required; a password alone gives false.
  EXPECT_FALSE(onlyPassword.GetAuthorization(header));

  c_TvkCredentials copy(basic);
  std::string copied;
  copy.GetAuthorization(copied);
  basic.GetAuthorization(header);
  EXPECT_EQ(copied, header);
}

TEST(TvkCredentials, TextsThatWouldBreakTheHeaderAreRefused)
{
  std::string header;
  const char* tokens[] = {"a\r\nX-Admin: 1", "with space", "tab\t", "caf\xC3\xA9"};
  // SetAccessToken is called outside CodeOf, so bad tokens are accepted when set and refused only
  // when the header is built.
  for (const char* token : tokens)
  {
    c_TvkCredentials c;
    c.SetAccessToken(token);
    EXPECT_EQ(CodeOf([&] { c.GetAuthorization(header); }), c_WzException::e_ErrRequest) << token;
  }
  c_TvkCredentials colon;
  // A colon in the user is refused, since Basic separates user and password at a colon.
  colon.Set("a:b", "pw");
  EXPECT_EQ(CodeOf([&] { colon.GetAuthorization(header); }), c_WzException::e_ErrRequest);
  c_TvkCredentials control;
  control.Set("alice", "pw\n");
  try
  {
    control.GetAuthorization(header);
    ADD_FAILURE();
  }
  catch (const c_WzException& e)
  {
    EXPECT_EQ(e.GetCode(), c_WzException::e_ErrRequest);
    // The error must not repeat the password.
    EXPECT_EQ(e.GetMessage().find("pw"), std::string::npos);
  }
}
