// The exceptions of the expression evaluator. Every failure of ExprEval is
// thrown, by value, as one of the subclasses below; each carries a type code,
// a text (a name or a place, empty for most kinds), the character positions
// of the offending tokens in the expression text, and a description of what
// is wrong in words for people to read.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <cstdint>
#include <exception>
#include <string>

namespace ExprEval
{
class WZDB_API Exception : public std::exception
{
public:
  // Start and end of an exception that points at no token.
  static constexpr std::uint64_t NoPosition = ~static_cast<std::uint64_t>(0);

  virtual ~Exception();

  // The type code (2 to 17, see the subclasses).
  int GetType() const noexcept { return m_Type; }
  // The name or place the exception reports; empty for most kinds.
  const std::string& GetText() const noexcept { return m_Text; }
  // First and last character position (0-based, inclusive) of the offending
  // tokens, or NoPosition.
  std::uint64_t GetStart() const noexcept { return m_Start; }
  std::uint64_t GetEnd() const noexcept { return m_End; }
  // What is wrong, in words: "unknown function nosuch", "division by zero",
  // "a number is needed, not text". Each kind has one; the place that throws
  // may give a more precise one.
  const std::string& GetDescription() const noexcept { return m_Description; }
  void SetDescription(const std::string& description);
  // The description followed by the place, counted from 1 for people:
  // "unknown function nosuch at characters 5-10". Valid while the exception
  // lives and until the next SetDescription.
  const char* what() const noexcept override;

protected:
  Exception(int type, const std::string& description, const std::string& text,
            std::uint64_t start, std::uint64_t end);

private:
  void Compose();

  int m_Type;
  std::string m_Text;
  std::uint64_t m_Start;
  std::uint64_t m_End;
  std::string m_Description;
  std::string m_What;
};

// 2: the function or variable name that was not found.
class WZDB_API NotFoundException : public Exception
{
public:
  explicit NotFoundException(const std::string& text, std::uint64_t start = NoPosition,
      std::uint64_t end = NoPosition);
  ~NotFoundException() override;
};

// 3: the duplicate function or value name.
class WZDB_API AlreadyExistsException : public Exception
{
public:
  explicit AlreadyExistsException(const std::string& text, std::uint64_t start = NoPosition,
      std::uint64_t end = NoPosition);
  ~AlreadyExistsException() override;
};

// 4: the place that was given a null pointer, e.g. "Parser::Parser".
class WZDB_API NullPointerException : public Exception
{
public:
  explicit NullPointerException(const std::string& text, std::uint64_t start = NoPosition,
      std::uint64_t end = NoPosition);
  ~NullPointerException() override;
};

// 5: the function name, or "^" for the power operator.
class WZDB_API MathException : public Exception
{
public:
  explicit MathException(const std::string& text, std::uint64_t start = NoPosition,
      std::uint64_t end = NoPosition);
  ~MathException() override;
};

// 6: a divisor equal to 0.
class WZDB_API DivideByZeroException : public Exception
{
public:
  explicit DivideByZeroException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~DivideByZeroException() override;
};

// 7: a name needs a value list and the expression has none.
class WZDB_API NoValueListException : public Exception
{
public:
  explicit NoValueListException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~NoValueListException() override;
};

// 8: a function call needs a function list and the expression has none.
class WZDB_API NoFunctionListException : public Exception
{
public:
  explicit NoFunctionListException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~NoFunctionListException() override;
};

// 9: the expression's abort hook asked to stop.
class WZDB_API AbortException : public Exception
{
public:
  explicit AbortException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~AbortException() override;
};

// 10: no expression text, or no tree to evaluate.
class WZDB_API EmptyExpressionException : public Exception
{
public:
  explicit EmptyExpressionException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~EmptyExpressionException() override;
};

// 11: a character that starts no token, or an unterminated text literal.
class WZDB_API UnknownTokenException : public Exception
{
public:
  explicit UnknownTokenException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~UnknownTokenException() override;
};

// 12: the function name.
class WZDB_API InvalidArgumentCountException : public Exception
{
public:
  explicit InvalidArgumentCountException(const std::string& text, std::uint64_t start = NoPosition,
      std::uint64_t end = NoPosition);
  ~InvalidArgumentCountException() override;
};

// 14: the name of the constant passed by reference.
class WZDB_API ConstantReferenceException : public Exception
{
public:
  explicit ConstantReferenceException(const std::string& text, std::uint64_t start = NoPosition,
      std::uint64_t end = NoPosition);
  ~ConstantReferenceException() override;
};

// 15: tokens that do not form an expression.
class WZDB_API SyntaxException : public Exception
{
public:
  explicit SyntaxException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~SyntaxException() override;
};

// 16: a parenthesis without its partner.
class WZDB_API UnmatchedParenthesisException : public Exception
{
public:
  explicit UnmatchedParenthesisException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~UnmatchedParenthesisException() override;
};

// 17: an operand of a type the operator or function does not accept.
class WZDB_API InvalidValueTypeException : public Exception
{
public:
  explicit InvalidValueTypeException(std::uint64_t start = NoPosition, std::uint64_t end = NoPosition);
  ~InvalidValueTypeException() override;
};}  // namespace ExprEval
