// FunctionNode: the argument parsing shared by every function, and
// FunctionFactory::Create.
#include <wzdb/expr/FunctionNode.h>

#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Parser.h>
#include <wzdb/expr/ValueList.h>

#include "internal/Operand.h"

namespace ExprEval
{
namespace
{
// "2 arguments", "1 to 3 arguments", "at least 2 arguments", "no argument".
std::string CountWords(int least, int most, const std::string& noun)
{
  // Only the noun after the number is pluralised: count(1) gives "1 argument" and count(3) gives
  // "3 arguments".
  auto count = [&noun](int n) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); };
  if (least <= 0 && most == 0)
    return "no " + noun;
  if (least == most)
    return count(least);
  // A maximum of -1 is unbounded: least 2 gives "at least 2 arguments", and least -1 is clamped to
  // "at least 0 arguments".
  if (most == -1)
    return "at least " + count(least < 0 ? 0 : least);
  // For example, least 0 and most 3 give "at most 3 arguments".
  if (least <= 0)
    return "at most " + count(most);
  // For example, least 1 and most 3 give "1 to 3 arguments".
  return std::to_string(least) + " to " + count(most);
}
}  // namespace

FunctionNode::FunctionNode(Expression* expression, int minArgs, int maxArgs, int minRefs,
                           int maxRefs)
    : Node(expression), m_MinArgs(minArgs), m_MaxArgs(maxArgs), m_MinRefs(minRefs),
      m_MaxRefs(maxRefs)
{
}

FunctionNode::~FunctionNode() = default;

std::string FunctionNode::GetName() const
{
  // Empty for a node made by CreateNode directly, because only FunctionFactory::Create sets
  // m_Factory.
  return m_Factory ? m_Factory->GetName() : std::string();
}

double FunctionNode::EvaluateNumber(size_t i)
{
  return NumberOf(EvaluateArgument(i));
}

void FunctionNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t)
{
  // Arguments are the pieces between `first`, the top-level commas and `last`.
  if (last > first + 1)
  {
    std::int64_t pieceStart = first + 1;
    // The loop runs up to and including `last`, so the closing parenthesis ends the final piece
    // just as a comma does: f( a , b ) yields the pieces a and b.
    for (std::int64_t i = first + 1; i <= last; ++i)
    {
      Token::e_Kind kind = parser.GetToken(i).GetKind();
      if (kind == Token::e_OpenParen && i < last)
      {
        // An inner parenthesis is skipped to its match, searched no further than last - 1, so
        // commas inside a nested call or group stay in the current piece.
        i = parser.GetMatchingParenthesis(i, last - 1);
        continue;
      }
      if (kind != Token::e_Comma && i != last)
        continue;
      // An empty piece, as in f(a,,b) or f(a,), is a syntax error at the comma or parenthesis that
      // ends it.
      if (i == pieceStart)
        parser.ThrowSyntaxAt(i);  // nothing before this comma or parenthesis
      // A piece that starts with a reference token becomes a bound address, not an argument node,
      // so the two counts are kept and checked separately.
      if (parser.GetToken(pieceStart).GetKind() != Token::e_Reference)
        m_Arguments.push_back(parser.ParseRange(pieceStart, i - 1));
      else
        AddReference(parser, pieceStart, i - 1);
      pieceStart = i + 1;
    }
  }
  // For f() the loop above is skipped, both counts are zero and the bounds are still checked, so a
  // function needing one argument rejects it.
  const std::int64_t args = static_cast<std::int64_t>(m_Arguments.size());
  const std::int64_t refs = static_cast<std::int64_t>(m_References.size());
  // Each bound of -1 is skipped. With bounds 1..1, two arguments set argsWrong.
  const bool argsWrong =
      (m_MinArgs != -1 && args < m_MinArgs) || (m_MaxArgs != -1 && args > m_MaxArgs);
  const bool refsWrong =
      (m_MinRefs != -1 && refs < m_MinRefs) || (m_MaxRefs != -1 && refs > m_MaxRefs);
  if (argsWrong || refsWrong)
  {
    InvalidArgumentCountException e(GetName(), parser.GetToken(first).GetStart(),
                                    parser.GetToken(last).GetEnd());
    // The argument count is reported in preference to the reference count, for example "Length
    // takes 1 argument, not 2".
    e.SetDescription(argsWrong ? GetName() + " takes " + CountWords(m_MinArgs, m_MaxArgs, "argument") +
                                     ", not " + std::to_string(args)
                               : GetName() + " takes " +
                                     CountWords(m_MinRefs, m_MaxRefs, "reference argument (&name)") +
                                     ", not " + std::to_string(refs));
    throw e;
  }
}

// &name: a variable of the value list passed by address; constants refused.
void FunctionNode::AddReference(Parser& parser, std::int64_t first, std::int64_t last)
{
  const Token& name = parser.GetToken(last);
  // The piece must be exactly the ampersand and one identifier, so "&a b" or "&3" is a syntax
  // error.
  if (last != first + 1 || name.GetKind() != Token::e_Identifier)
    parser.ThrowSyntax(first, last);
  const Token& amp = parser.GetToken(first);
  ValueList* values = m_Expression->GetValueList();
  if (!values)
  {
    NoValueListException e(amp.GetStart(), name.GetEnd());
    e.SetDescription("cannot pass " + name.GetText() + " by reference: there are no variables");
    throw e;
  }
  // A constant of the value list is refused here rather than bound by address.
  if (values->IsConstant(name.GetText()))
    throw ConstantReferenceException(name.GetText(), amp.GetStart(), name.GetEnd());
  c_WzDbValue* address = values->GetAddress(name.GetText());
  if (!address)
  {
    // As in VariableNode::Parse, an unknown name is added to the value list and then looked up
    // again; NotFoundException follows only if it still has no address.
    values->Add(name.GetText());
    address = values->GetAddress(name.GetText());
  }
  if (!address)
    throw NotFoundException(name.GetText(), amp.GetStart(), name.GetEnd());
  // The address is not owned; it must stay valid while the tree lives, which the value list
  // outliving the tree provides.
  m_References.push_back(address);
}

FunctionFactory::~FunctionFactory() = default;

FunctionNode* FunctionFactory::Create(Expression* expression)
{
  // A null from CreateNode is passed on unchanged; otherwise the factory is recorded so that error
  // messages can name the function.
  FunctionNode* node = CreateNode(expression);
  if (node)
    node->m_Factory = this;
  return node;
}
}  // namespace ExprEval
