// Parser::Tokenize: the lexical rules of the expression language (symbols,
// numbers, quoted texts, keywords that must be followed by a blank,
// identifiers with dots, # comments).
#include <wzdb/expr/Parser.h>

#include <wzdb/expr/Exception.h>

#include <charconv>
#include <cstdint>
#include <limits>

namespace ExprEval
{
namespace
{
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsWordStart(char c)
{
  return IsLetter(c) || c == '_';
}

char LowerAscii(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the lower-case `word` stands at `pos` (letter case ignored) and is
// followed by a blank, or by the end of the text when `endAllowed`.
bool KeywordAt(const std::string& text, size_t pos, const char* word, size_t length,
               bool endAllowed)
{
  if (pos > text.size() || text.size() - pos < length)
    return false;
  for (size_t i = 0; i < length; ++i)
    if (LowerAscii(text[pos + i]) != word[i])
      return false;
  if (pos + length == text.size())
    return endAllowed;
  return IsBlank(text[pos + length]);
}

template <size_t N>
bool KeywordAt(const std::string& text, size_t pos, const char (&word)[N], bool endAllowed = false)
{
  return KeywordAt(text, pos, word, N - 1, endAllowed);
}

// The operators of one word whose meaning does not depend on what follows.
struct s_OperatorWord
{
  const char* text;
  size_t length;
  Token::e_Kind kind;
};
const s_OperatorWord kOperatorWords[] = {{"and", 3, Token::e_And},
                                         {"or", 2, Token::e_Or},
                                         {"like", 4, Token::e_Like},
                                         {"intersect", 9, Token::e_Intersect}};

// A character that starts no token: named in the message (a whole UTF-8
// sequence when it is one), with a hint for double quotes.
[[noreturn]] void ThrowUnknownCharacter(const std::string& text, size_t pos)
{
  const unsigned char c = static_cast<unsigned char>(text[pos]);
  std::string description;
  if (c < 0x20 || c == 0x7F)
    description = "unexpected control character (code " + std::to_string(c) + ")";
  else
  {
    size_t length = 1;
    if (c >= 0x80)
      while (pos + length < text.size() && length < 4 &&
             (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80)
        ++length;
    description = "unexpected character " + text.substr(pos, length);
    if (c == '"')
      description += " (texts are written in single quotes: 'text')";
  }
  UnknownTokenException e(pos, pos);
  e.SetDescription(description);
  throw e;
}

size_t SkipBlanks(const std::string& text, size_t pos)
{
  while (pos < text.size() && IsBlank(text[pos]))
    ++pos;
  return pos;
}

// The double nearest to the decimal digits `whole`.`fraction` (either may be
// empty); values too large to hold are infinite, too small ones 0.
double DecimalValue(const std::string& whole, const std::string& fraction)
{
  std::string digits = (whole.empty() ? std::string("0") : whole) + "." +
                       (fraction.empty() ? std::string("0") : fraction);
  double value = 0.0;
  std::from_chars_result r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (r.ec == std::errc::result_out_of_range)
  {
    bool large = whole.find_first_not_of('0') != std::string::npos;
    value = large ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}
}  // namespace

void Parser::Tokenize(const std::string& text)
{
  m_Tokens.clear();
  m_Kinds.clear();
  m_Match.clear();
  if (text.empty())
    throw EmptyExpressionException();
  m_Text = text;
  try
  {
    Scan(text);
  }
  catch (...)
  {
    m_Tokens.clear();  // no half token list is left to parse
    throw;
  }
  IndexTokens();
}

void Parser::Scan(const std::string& text)
{
  bool comment = false;
  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n)
  {
    char c = text[pos];
    if (c == '\n' || c == '\r')
      comment = false;
    if (comment || IsBlank(c))
    {
      ++pos;
      continue;
    }
    if (c == '#')
    {
      comment = true;
      ++pos;
      continue;
    }
    Token::e_Kind kind;
    switch (c)
    {
    case '(': kind = Token::e_OpenParen; break;
    case ')': kind = Token::e_CloseParen; break;
    case '=': kind = Token::e_Equal; break;
    case '+': kind = Token::e_Plus; break;
    case '-': kind = Token::e_Minus; break;
    case '*': kind = Token::e_Times; break;
    case '/': kind = Token::e_Divide; break;
    case '^': kind = Token::e_Power; break;
    case '&': kind = Token::e_Reference; break;
    case ',': kind = Token::e_Comma; break;
    case ';': kind = Token::e_Semicolon; break;
    case '<':
      if (pos + 1 < n && (text[pos + 1] == '>' || text[pos + 1] == '='))
      {
        m_Tokens.emplace_back(text[pos + 1] == '>' ? Token::e_NotEqual : Token::e_LessEqual, pos,
                              pos + 1);
        pos += 2;
        continue;
      }
      kind = Token::e_Less;
      break;
    case '>':
      if (pos + 1 < n && text[pos + 1] == '=')
      {
        m_Tokens.emplace_back(Token::e_GreaterEqual, pos, pos + 1);
        pos += 2;
        continue;
      }
      kind = Token::e_Greater;
      break;
    default:
      if (IsDigit(c) || c == '.')
        AddNumber(text, pos);
      else if (c == '\'')
        AddTextLiteral(text, pos);
      else if (IsWordStart(c))
        AddWord(text, pos);
      else
        ThrowUnknownCharacter(text, pos);
      continue;
    }
    m_Tokens.emplace_back(kind, pos, pos);
    ++pos;
  }
}

// Digits, at most one '.', digits. Without a '.' the literal is an e_Int64;
// one beyond the 64-bit range becomes the e_Double of its digits instead of
// wrapping around.
void Parser::AddNumber(const std::string& text, size_t& pos)
{
  const size_t start = pos;
  const size_t n = text.size();
  while (pos < n && IsDigit(text[pos]))
    ++pos;
  std::string whole = text.substr(start, pos - start);
  bool dot = pos < n && text[pos] == '.';
  std::string fraction;
  if (dot)
  {
    size_t fractionStart = ++pos;
    while (pos < n && IsDigit(text[pos]))
      ++pos;
    fraction = text.substr(fractionStart, pos - fractionStart);
  }
  m_Tokens.emplace_back(Token::e_Literal, start, pos - 1);
  c_WzDbValue& value = m_Tokens.back().GetValue();
  if (dot)
  {
    value.SetDouble(DecimalValue(whole, fraction));
    return;
  }
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t number = 0;
  for (char d : whole)
  {
    unsigned digit = static_cast<unsigned>(d - '0');
    if (number > (limit - digit) / 10)
    {
      value.SetDouble(DecimalValue(whole, fraction));
      return;
    }
    number = number * 10 + digit;
  }
  value.SetInt64(static_cast<long long>(number));
}

// '...' with \\, \t and \n; any other backslash stays and the character after
// it is read normally, so \' ends the literal. Two quotes in a row stand for
// one quote in the text ('O''Brien'), as in SQL; no text that parsed before
// reads differently, since two literals side by side were always an error.
void Parser::AddTextLiteral(const std::string& text, size_t& pos)
{
  const size_t start = pos++;
  const size_t n = text.size();
  std::string literal;
  for (;;)
  {
    if (pos >= n)
    {
      UnknownTokenException e(n, n);
      e.SetDescription("the text in quotes that starts at character " +
                       std::to_string(start + 1) + " is not closed by the end");
      throw e;
    }
    char c = text[pos];
    if (c == '\'')
    {
      if (pos + 1 < n && text[pos + 1] == '\'')
      {
        literal += '\'';
        pos += 2;
        continue;
      }
      break;
    }
    if (c == '\\' && pos + 1 < n)
    {
      char next = text[pos + 1];
      if (next == '\\' || next == 't' || next == 'n')
      {
        literal += next == '\\' ? '\\' : (next == 't' ? '\t' : '\n');
        pos += 2;
        continue;
      }
    }
    literal += c;
    ++pos;
  }
  m_Tokens.emplace_back(Token::e_Literal, start, pos);
  m_Tokens.back().GetValue().SetStringU8(literal);
  ++pos;
}

// A keyword (followed by a blank) or an identifier.
void Parser::AddWord(const std::string& text, size_t& pos)
{
  const size_t start = pos;
  if (KeywordAt(text, pos, "is"))
  {
    size_t next = SkipBlanks(text, pos + 2);
    if (KeywordAt(text, next, "not"))
    {
      size_t after = SkipBlanks(text, next + 3);
      if (KeywordAt(text, after, "null", true))
      {
        m_Tokens.emplace_back(Token::e_IsNotNull, start, after + 4);
        pos = SkipBlanks(text, after + 4);
      }
      else
      {
        m_Tokens.emplace_back(Token::e_IsNot, start, next + 3);
        pos = after;
      }
    }
    else if (KeywordAt(text, next, "null", true))
    {
      m_Tokens.emplace_back(Token::e_IsNull, start, next + 4);
      pos = SkipBlanks(text, next + 4);
    }
    else
    {
      m_Tokens.emplace_back(Token::e_Is, start, pos + 2);
      pos = next;
    }
    return;
  }
  for (const s_OperatorWord& word : kOperatorWords)
    if (KeywordAt(text, pos, word.text, word.length, false))
    {
      m_Tokens.emplace_back(word.kind, start, pos + word.length);
      pos += word.length;
      return;
    }
  if (KeywordAt(text, pos, "not"))
  {
    size_t next = SkipBlanks(text, pos + 3);
    if (KeywordAt(text, next, "like"))
    {
      m_Tokens.emplace_back(Token::e_NotLike, start, next + 4);
      pos = next + 4;
    }
    else
    {
      m_Tokens.emplace_back(Token::e_Not, start, pos + 3);
      pos = next;
    }
    return;
  }
  const size_t n = text.size();
  while (pos < n)
  {
    char c = text[pos];
    if (IsWordStart(c) || IsDigit(c) || (c == '.' && pos + 1 < n && IsWordStart(text[pos + 1])))
      ++pos;
    else
      break;
  }
  m_Tokens.emplace_back(Token::e_Identifier, start, pos - 1);
  m_Tokens.back().SetText(text.substr(start, pos - start));
}
}  // namespace ExprEval
