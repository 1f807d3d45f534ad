// The exception classes of the expression evaluator: type codes and what
// what() reports in words.
#include <wzdb/expr/Exception.h>

namespace ExprEval
{
// The message is composed at construction, so what() is ready without further calls.
Exception::Exception(int type, const std::string& description, const std::string& text,
                     std::uint64_t start, std::uint64_t end)
    : m_Type(type), m_Text(text), m_Start(start), m_End(end), m_Description(description)
{
  Compose();
}

Exception::~Exception() = default;

void Exception::SetDescription(const std::string& description)
{
  // Recomposing keeps what() in step with the new description, whatever position suffix applies.
  m_Description = description;
  Compose();
}

void Exception::Compose()
{
  m_What = m_Description;
  // Without a start the message is the bare description, even if an end was given.
  if (m_Start == NoPosition)
    return;
  // Positions are stored 0-based and shown from 1. Start 4 and end 9 give "at characters 5-10".
  // Start 4 with end 4 or end NoPosition gives "at character 5".
  if (m_End != m_Start && m_End != NoPosition)
    m_What += " at characters " + std::to_string(m_Start + 1) + "-" + std::to_string(m_End + 1);
  else
    m_What += " at character " + std::to_string(m_Start + 1);
}

const char* Exception::what() const noexcept
{
  // The pointer refers to m_What. SetDescription rebuilds m_What, so an earlier pointer should not
  // be kept across that call.
  return m_What.c_str();
}

// The name is both the text and part of the description: NotFoundException("nosuch") reads
// "unknown name nosuch".
NotFoundException::NotFoundException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(2, "unknown name " + text, text, start, end)
{
}

AlreadyExistsException::AlreadyExistsException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(3, "the name " + text + " is taken already", text, start, end)
{
}

NullPointerException::NullPointerException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(4, "internal error: nothing was given to " + text, text, start, end)
{
}

MathException::MathException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(5, "no result for " + text + " (out of its domain or range)", text, start, end)
{
}

// Codes are fixed per class: 2 to 12, 14, 15, 16 and 17 appear here; no class uses 13.
InvalidArgumentCountException::InvalidArgumentCountException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(12, "wrong number of arguments for " + text, text, start, end)
{
}

ConstantReferenceException::ConstantReferenceException(const std::string& text, std::uint64_t start, std::uint64_t end)
    : Exception(14, "the constant " + text + " cannot be passed by reference", text, start, end)
{
}

// The kinds without a subject pass an empty text, so GetText returns "" for them and the
// description stays generic until SetDescription replaces it.
DivideByZeroException::DivideByZeroException(std::uint64_t start, std::uint64_t end)
    : Exception(6, "division by zero", std::string(), start, end)
{
}

// Its words match NotFoundException's, but it carries no name and has its own code, 7.
NoValueListException::NoValueListException(std::uint64_t start, std::uint64_t end)
    : Exception(7, "unknown name", std::string(), start, end)
{
}

NoFunctionListException::NoFunctionListException(std::uint64_t start, std::uint64_t end)
    : Exception(8, "no functions can be called here", std::string(), start, end)
{
}

AbortException::AbortException(std::uint64_t start, std::uint64_t end)
    : Exception(9, "the evaluation was cancelled", std::string(), start, end)
{
}

EmptyExpressionException::EmptyExpressionException(std::uint64_t start, std::uint64_t end)
    : Exception(10, "the expression is empty", std::string(), start, end)
{
}

UnknownTokenException::UnknownTokenException(std::uint64_t start, std::uint64_t end)
    : Exception(11, "unexpected character", std::string(), start, end)
{
}

SyntaxException::SyntaxException(std::uint64_t start, std::uint64_t end)
    : Exception(15, "syntax error", std::string(), start, end)
{
}

UnmatchedParenthesisException::UnmatchedParenthesisException(std::uint64_t start, std::uint64_t end)
    : Exception(16, "a parenthesis without its partner", std::string(), start, end)
{
}

InvalidValueTypeException::InvalidValueTypeException(std::uint64_t start, std::uint64_t end)
    : Exception(17, "a value of the wrong type", std::string(), start, end)
{
}

// Each destructor is defaulted and declared override, matching the virtual base destructor.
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
