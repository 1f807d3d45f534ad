// Declares the factory class <name>_FunctionFactory of a function whose node
// class <name>_FunctionNode is constructed from the expression alone.
#pragma once

#include <wzdb/expr/FunctionNode.h>

#include <string>

#define EXPREVAL_FUNCTION_FACTORY(id, registeredName)                          \
  class id##_FunctionFactory : public ::ExprEval::FunctionFactory              \
  {                                                                           \
  public:                                                                     \
    std::string GetName() const override { return registeredName; }          \
    ::ExprEval::FunctionNode* CreateNode(::ExprEval::Expression* e) override  \
    {                                                                         \
      return new id##_FunctionNode(e);                                        \
    }                                                                         \
  };
