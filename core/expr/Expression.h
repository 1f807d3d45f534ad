// Expression: one parsed expression text as a tree of nodes, evaluated to a
// c_WzDbValue as often as wanted. Names are resolved while parsing, through
// the variable callback first and then the value list; functions through the
// function list. The lists and the callback are not owned and must outlive
// the tree. Not copyable: it owns its tree through one pointer.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <cstdint>
#include <string>

class c_WzDbValue;

namespace ExprEval
{
class FunctionList;
class Node;
class ValueList;
class c_ExpVariableCallBack;

class WZDB_API Expression
{
public:
  // Node evaluations between two calls of the abort hook, by default.
  static constexpr std::uint32_t DefaultAbortInterval = 200000;

  Expression();
  // Deletes the tree.
  virtual ~Expression();
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  // Called every abort interval of node evaluations; true stops the
  // evaluation with AbortException. The base never stops.
  virtual bool DoTestAbort();

  void SetValueList(ValueList* list) { m_ValueList = list; }
  ValueList* GetValueList() const { return m_ValueList; }
  void SetFunctionList(FunctionList* list) { m_FunctionList = list; }
  FunctionList* GetFunctionList() const { return m_FunctionList; }
  void SetExpVariableCallBack(c_ExpVariableCallBack* callback) { m_VariableCallBack = callback; }
  c_ExpVariableCallBack* GetExpVariableCallBack() const { return m_VariableCallBack; }

  // Deletes the current tree and parses `text` into a new one. On failure
  // the exception passes on and the expression stays empty.
  void Parse(const std::string& text);
  // Deletes the tree.
  void Clear();
  // True while a parsed tree is held.
  bool IsParsed() const { return m_Root != nullptr; }
  // The root of the tree, or null; owned by the expression.
  const Node* GetRoot() const { return m_Root; }

  // Evaluates the tree. The reference points into the tree (or at a
  // variable's storage) and stays valid until the next Evaluate, Parse,
  // Clear or destruction. Without a tree, EmptyExpressionException.
  c_WzDbValue& Evaluate();

  // The hook is then called every `count` node evaluations (0: every one).
  void SetTestAbortCount(std::uint32_t count);
  // Counts one node evaluation and, when the interval is used up, calls the
  // hook (at once when `force`); AbortException when it answers true.
  void TestAbort(bool force)
  {
    if (!force && m_AbortCountdown > 0)
      --m_AbortCountdown;
    else
      CallAbortHook(force);
  }

private:
  void CallAbortHook(bool force);

  ValueList* m_ValueList = nullptr;
  FunctionList* m_FunctionList = nullptr;
  Node* m_Root = nullptr;
  std::uint32_t m_AbortCountdown = DefaultAbortInterval;
  std::uint32_t m_AbortInterval = DefaultAbortInterval;
  c_ExpVariableCallBack* m_VariableCallBack = nullptr;
};
}  // namespace ExprEval
