// The exception classes of the expression evaluator: type codes and the
// text that what() reports.
#include <wzdb/expr/Exception.h>

namespace ExprEval
{
Exception::Exception(int type, const char* className, const std::string& text,
                     std::uint64_t start, std::uint64_t end)
    : m_Type(type), m_Text(text), m_Start(start), m_End(end), m_What(className)
{
  if (!m_Text.empty())
    m_What += ": " + m_Text;
  if (m_Start != NoPosition)
  {
    m_What += " at " + std::to_string(m_Start);
    if (m_End != m_Start && m_End != NoPosition)
      m_What += "-" + std::to_string(m_End);
  }
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
  return m_What.c_str();
}

NotFoundException::NotFoundException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(2, "NotFoundException", text, start, end)
{
}

AlreadyExistsException::AlreadyExistsException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(3, "AlreadyExistsException", text, start, end)
{
}

NullPointerException::NullPointerException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(4, "NullPointerException", text, start, end)
{
}

MathException::MathException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(5, "MathException", text, start, end)
{
}

InvalidArgumentCountException::InvalidArgumentCountException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(12, "InvalidArgumentCountException", text, start, end)
{
}

ConstantReferenceException::ConstantReferenceException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(14, "ConstantReferenceException", text, start, end)
{
}

DivideByZeroException::DivideByZeroException(std::uint64_t start, std::uint64_t end)
    : Exception(6, "DivideByZeroException", std::string(), start, end)
{
}

NoValueListException::NoValueListException(std::uint64_t start, std::uint64_t end)
    : Exception(7, "NoValueListException", std::string(), start, end)
{
}

NoFunctionListException::NoFunctionListException(std::uint64_t start, std::uint64_t end)
    : Exception(8, "NoFunctionListException", std::string(), start, end)
{
}

AbortException::AbortException(std::uint64_t start, std::uint64_t end)
    : Exception(9, "AbortException", std::string(), start, end)
{
}

EmptyExpressionException::EmptyExpressionException(std::uint64_t start, std::uint64_t end)
    : Exception(10, "EmptyExpressionException", std::string(), start, end)
{
}

UnknownTokenException::UnknownTokenException(std::uint64_t start, std::uint64_t end)
    : Exception(11, "UnknownTokenException", std::string(), start, end)
{
}

SyntaxException::SyntaxException(std::uint64_t start, std::uint64_t end)
    : Exception(15, "SyntaxException", std::string(), start, end)
{
}

UnmatchedParenthesisException::UnmatchedParenthesisException(std::uint64_t start, std::uint64_t end)
    : Exception(16, "UnmatchedParenthesisException", std::string(), start, end)
{
}

InvalidValueTypeException::InvalidValueTypeException(std::uint64_t start, std::uint64_t end)
    : Exception(17, "InvalidValueTypeException", std::string(), start, end)
{
}

NotFoundException::~NotFoundException() = default;
AlreadyExistsException::~AlreadyExistsException() = default;
NullPointerException::~NullPointerException() = default;
MathException::~MathException() = default;
DivideByZeroException::~DivideByZeroException() = default;
NoValueListException::~NoValueListException() = default;
NoFunctionListException::~NoFunctionListException() = default;
AbortException::~AbortException() = default;
EmptyExpressionException::~EmptyExpressionException() = default;
UnknownTokenException::~UnknownTokenException() = default;
InvalidArgumentCountException::~InvalidArgumentCountException() = default;
ConstantReferenceException::~ConstantReferenceException() = default;
SyntaxException::~SyntaxException() = default;
UnmatchedParenthesisException::~UnmatchedParenthesisException() = default;
InvalidValueTypeException::~InvalidValueTypeException() = default;
}  // namespace ExprEval
