// Node: one node of a parsed expression tree, and the operator and operand
// nodes the parser builds. A node owns its children; it keeps its result in a
// value of its own that every evaluation overwrites. Function nodes are in
// FunctionNode.h.
#pragma once

#include <wzdb/expr/Expression.h>
#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ExprEval
{
class Parser;

class WZDB_API Node
{
public:
  // `expression` (not owned) must not be null: NullPointerException
  // "Node::Node".
  explicit Node(Expression* expression);
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Computes the node's value; the reference points at the node's result
  // value (or at the storage of a constant or variable).
  virtual c_WzDbValue& Compute() = 0;
  // Builds the children from tokens first..last (inclusive); `split` is the
  // token that chose this node (0 where none applies).
  virtual void Parse(Parser& parser, std::int64_t first, std::int64_t last,
                     std::int64_t split) = 0;

  // Runs the expression's abort test, then Compute.
  c_WzDbValue& Evaluate()
  {
    m_Expression->TestAbort(false);
    return Compute();
  }

  Expression* GetExpression() const { return m_Expression; }

protected:
  Expression* m_Expression;
  c_WzDbValue m_Value;
};

// A literal: gives the constant it was parsed from.
class WZDB_API ValueNode : public Node
{
public:
  explicit ValueNode(Expression* expression);
  ~ValueNode() override;
  c_WzDbValue& Compute() override;
  void Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split) override;
  const c_WzDbValue& GetConstant() const { return m_Constant; }
  void SetConstant(const c_WzDbValue& value);

private:
  c_WzDbValue m_Constant;
};

// A name bound at parse time: gives the variable's storage itself.
class WZDB_API VariableNode : public Node
{
public:
  explicit VariableNode(Expression* expression);
  ~VariableNode() override;
  c_WzDbValue& Compute() override;
  void Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split) override;
  // The bound storage (not owned).
  c_WzDbValue* GetAddress() const { return m_Address; }

private:
  c_WzDbValue* m_Address = nullptr;
};

// A unary minus.
class WZDB_API NegateNode : public Node
{
public:
  explicit NegateNode(Expression* expression);
  ~NegateNode() override;
  c_WzDbValue& Compute() override;
  void Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split) override;
  const Node* GetOperand() const { return m_Operand.get(); }

private:
  std::unique_ptr<Node> m_Operand;
};

// Base of the nodes with a left and a right operand around the split token.
//
// A long run of one operator at one level (a or b or c ..., a + b - c ...,
// as programs generate them with thousands of terms) still makes the usual
// binary nodes, grouped as always, but the parser builds them without
// recursion and lists them in the top node of the run (m_Chain), which then
// evaluates and frees the run in loops: neither the nesting limit nor the
// stack depth grows with the number of terms.
class WZDB_API BinaryNode : public Node
{
public:
  explicit BinaryNode(Expression* expression);
  ~BinaryNode() override;
  // Both sides must hold tokens; each is parsed as a range of its own.
  void Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split) override;
  const Node* GetLeft() const { return m_Left.get(); }
  const Node* GetRight() const { return m_Right.get(); }

protected:
  // For the arithmetic nodes: the left operand's result, read first, with
  // the right operand, evaluated here, into the node's value.
  virtual c_WzDbValue& Combine(const c_WzDbValue& left);
  // Evaluates a run of + - or * / (grouped to the left) from its innermost
  // node outwards, without recursion; this node is the run's top.
  c_WzDbValue& ComputeLeftRun();

  std::unique_ptr<Node> m_Left;
  std::unique_ptr<Node> m_Right;
  // For the top node of a run: the other nodes of the run in the order of
  // their links from this node down (each the operand of the one before);
  // empty for every other node. The nodes stay owned through the links.
  std::vector<BinaryNode*> m_Chain;

private:
  friend class Parser;
};

// + - * on two e_Int64 give an e_Int64 (wrapping in two's complement);
// otherwise both sides are taken as doubles. / always divides doubles, ^
// raises to a power; both give e_Double.
class WZDB_API AddNode : public BinaryNode
{
public:
  explicit AddNode(Expression* expression);
  ~AddNode() override;
  c_WzDbValue& Compute() override;

protected:
  c_WzDbValue& Combine(const c_WzDbValue& left) override;
};

class WZDB_API SubtractNode : public BinaryNode
{
public:
  explicit SubtractNode(Expression* expression);
  ~SubtractNode() override;
  c_WzDbValue& Compute() override;

protected:
  c_WzDbValue& Combine(const c_WzDbValue& left) override;
};

class WZDB_API MultiplyNode : public BinaryNode
{
public:
  explicit MultiplyNode(Expression* expression);
  ~MultiplyNode() override;
  c_WzDbValue& Compute() override;

protected:
  c_WzDbValue& Combine(const c_WzDbValue& left) override;
};

class WZDB_API DivideNode : public BinaryNode
{
public:
  explicit DivideNode(Expression* expression);
  ~DivideNode() override;
  c_WzDbValue& Compute() override;

protected:
  c_WzDbValue& Combine(const c_WzDbValue& left) override;
};

class WZDB_API ExponentNode : public BinaryNode
{
public:
  explicit ExponentNode(Expression* expression);
  ~ExponentNode() override;
  c_WzDbValue& Compute() override;
};

// A comparison, null test, pattern match or intersection test; gives e_Int64
// 0 or 1. Numbers compare with numbers, texts with texts, and date-times with
// date-times and with texts that read as a date, a time of day or both
// ("2000-01-31", "31.01.2000", "10:30:15", "2000-01-31T10:30"); a date alone
// stands for the start of its day.
class WZDB_API BooleanNode : public BinaryNode
{
public:
  enum e_Operator : int
  {
    e_Equal = 1,
    e_NotEqual = 2,
    e_Is = 3,
    e_IsNot = 4,
    e_IsNull = 5,
    e_IsNotNull = 6,
    e_Less = 7,
    e_LessEqual = 8,
    e_Greater = 9,
    e_GreaterEqual = 10,
    e_Like = 14,
    e_NotLike = 15,
    e_Intersect = 16
  };

  BooleanNode(Expression* expression, e_Operator op);
  ~BooleanNode() override;
  c_WzDbValue& Compute() override;
  // The null tests have a left side only, and nothing may follow them.
  void Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split) override;
  e_Operator GetOperator() const { return m_Operator; }

private:
  struct s_Scratch;

  bool Compare(const c_WzDbValue& left, const c_WzDbValue& right);
  int CompareDateTimes(const c_WzDbValue& left, const c_WzDbValue& right);
  bool Like(const c_WzDbValue& left, const c_WzDbValue& right);
  bool Intersect(const c_WzDbValue& left, const c_WzDbValue& right);

  e_Operator m_Operator;
  // Conversion buffers and parsed patterns and geometries kept between
  // evaluations, made on first use.
  std::unique_ptr<s_Scratch> m_Scratch;
};

// and, or (both sides always evaluated, the right one first) and not (its
// operand is the right side); gives e_Int64 0 or 1.
class WZDB_API LogicalNode : public BinaryNode
{
public:
  enum e_Operator : int
  {
    e_And = 1,
    e_Or = 2,
    e_Not = 3
  };

  LogicalNode(Expression* expression, e_Operator op);
  ~LogicalNode() override;
  c_WzDbValue& Compute() override;
  // not takes the tokens after it as its operand.
  void Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split) override;
  e_Operator GetOperator() const { return m_Operator; }

private:
  // Evaluates a run of and or of or (grouped to the right) in the order the
  // nested nodes would: right operands first, innermost node first.
  c_WzDbValue& ComputeRightRun();

  e_Operator m_Operator;
};

// Statements separated by ';': evaluates them in order and gives a copy of
// the last one's value.
class WZDB_API MultiNode : public Node
{
public:
  explicit MultiNode(Expression* expression);
  ~MultiNode() override;
  c_WzDbValue& Compute() override;
  void Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split) override;
  size_t GetStatementCount() const { return m_Statements.size(); }
  const Node* GetStatement(size_t i) const { return m_Statements[i].get(); }

private:
  std::vector<std::unique_ptr<Node>> m_Statements;
};
}  // namespace ExprEval
