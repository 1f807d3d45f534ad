// Functions of the expression language: FunctionNode is the node of one
// call, FunctionFactory makes the nodes of one named function, FunctionList
// holds the factories an expression may call.
#pragma once

#include <wzdb/expr/Node.h>
#include <wzdb/platform/WzExport.h>

#include <string>
#include <vector>

namespace ExprEval
{
class FunctionFactory;

// A call: the argument nodes and the values passed by reference (&name). A
// subclass sets the argument bounds when it is made and supplies Compute.
class WZDB_API FunctionNode : public Node
{
public:
  // Bounds on the argument and reference counts; -1 means unbounded.
  FunctionNode(Expression* expression, int minArgs, int maxArgs, int minRefs, int maxRefs);
  ~FunctionNode() override;

  // Parses the tokens from the opening to the closing parenthesis (both
  // included): arguments split at top-level commas, `&name` arguments bound
  // as references through the value list, then the counts checked
  // (InvalidArgumentCountException with the function name).
  void Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split) final;

  // The factory that made the node (set by FunctionFactory::Create).
  FunctionFactory* GetFactory() const { return m_Factory; }
  // The function's name from its factory; empty when there is none.
  std::string GetName() const;
  size_t GetArgumentCount() const { return m_Arguments.size(); }
  size_t GetReferenceCount() const { return m_References.size(); }

protected:
  // Argument i evaluated (i < GetArgumentCount()).
  c_WzDbValue& EvaluateArgument(size_t i) { return m_Arguments[i]->Evaluate(); }
  // Argument i taken as a number: e_Int64 and e_Double as double, anything
  // else InvalidValueTypeException.
  double EvaluateNumber(size_t i);
  // Storage of reference i (not owned).
  c_WzDbValue* GetReference(size_t i) const { return m_References[i]; }

  int m_MinArgs;
  int m_MaxArgs;
  int m_MinRefs;
  int m_MaxRefs;
  std::vector<std::unique_ptr<Node>> m_Arguments;
  std::vector<c_WzDbValue*> m_References;

private:
  friend class FunctionFactory;
  void AddReference(Parser& parser, std::int64_t first, std::int64_t last);

  FunctionFactory* m_Factory = nullptr;
};

// Makes the nodes of one function; holds no data. Factories must outlive the
// nodes they made (a node asks for the name when it reports an error).
class WZDB_API FunctionFactory
{
public:
  virtual ~FunctionFactory();
  // The name calls use, compared exactly.
  virtual std::string GetName() const = 0;
  // A new node with its bounds set; owned by the caller.
  virtual FunctionNode* CreateNode(Expression* expression) = 0;

  // CreateNode, with the factory recorded in the node.
  FunctionNode* Create(Expression* expression);
};

// The factories an expression may call, in search order; owns them.
class WZDB_API FunctionList
{
public:
  FunctionList();
  ~FunctionList();
  FunctionList(const FunctionList&) = delete;
  FunctionList& operator=(const FunctionList&) = delete;

  // Takes ownership of `factory` in every case. Null raises
  // NullPointerException "FunctionList::Add"; a name already listed raises
  // AlreadyExistsException with the name, deletes the factory and leaves the
  // list as it was.
  void Add(FunctionFactory* factory);
  // A new node of the first factory named exactly `name`, owned by the
  // caller, or null when none is. A null expression raises
  // NullPointerException "FunctionList::Create".
  FunctionNode* Create(const std::string& name, Expression* expression);
  // Appends the library's functions (abs, mod, ... strftime) without
  // testing for duplicates.
  void AddDefaultFunctions();
  // Deletes every factory.
  void Clear();
  size_t Count() const { return m_Factories.size(); }

private:
  std::vector<FunctionFactory*> m_Factories;
};
}  // namespace ExprEval
