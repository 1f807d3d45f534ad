// FunctionList: the owning list of function factories, searched by exact
// name in list order.
#include <wzdb/expr/FunctionNode.h>

#include <wzdb/expr/Exception.h>

#include "internal/DefaultFunctions.h"

#include <memory>

namespace ExprEval
{
FunctionList::FunctionList() = default;

FunctionList::~FunctionList()
{
  Clear();
}

void FunctionList::Add(FunctionFactory* factory)
{
  if (!factory)
    throw NullPointerException("FunctionList::Add");
  // Until the push_back succeeds, the unique_ptr deletes the factory if GetName throws, if the
  // name is a duplicate or if the vector cannot grow.
  std::unique_ptr<FunctionFactory> owned(factory);
  std::string name = factory->GetName();
  for (FunctionFactory* listed : m_Factories)
    if (listed->GetName() == name)
      throw AlreadyExistsException(name);
  m_Factories.push_back(owned.get());
  owned.release();
}

FunctionNode* FunctionList::Create(const std::string& name, Expression* expression)
{
  if (!expression)
    throw NullPointerException("FunctionList::Create");
  for (FunctionFactory* factory : m_Factories)
    if (factory->GetName() == name)
      return factory->Create(expression);
  // Null when no name matches; the caller decides which error that is.
  return nullptr;
}

void FunctionList::AddDefaultFunctions()
{
  m_Factories.reserve(m_Factories.size() + 18);
  // The defaults go after the factories already listed, and Create takes the first match, so an
  // earlier factory with the same name keeps winning.
  AppendDefaultFunctions(m_Factories);
}

void FunctionList::Clear()
{
  // Nodes keep a pointer to their factory for GetName, so a list should be cleared only after the
  // trees made from it are gone.
  for (FunctionFactory* factory : m_Factories)
    delete factory;
  m_Factories.clear();
}
}  // namespace ExprEval
