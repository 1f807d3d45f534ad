// Binding expression names to reader columns and refreshing them per row.
#include <wzdb/expr/c_WzStmtExpVariableCallBack.h>

#include <wzdb/frame/c_WzDbReader.h>

#include <memory>

c_WzStmtExpVariableCallBack::c_WzStmtExpVariableCallBack(c_WzDbReader* reader) : m_Reader(reader)
{
}

c_WzStmtExpVariableCallBack::~c_WzStmtExpVariableCallBack()
{
  for (s_BoundColumn* bound : m_Bound)
    delete bound;
}

c_WzDbValue* c_WzStmtExpVariableCallBack::GetVariable(const std::string& name)
{
  // A name that is already bound returns its existing cell, so repeated lookups of one name share
  // one cell and the reader is asked only once. The match is exact, letter case included.
  for (s_BoundColumn* bound : m_Bound)
    if (bound->m_Name == name)
      return &bound->m_Value;
  if (!m_Reader)
    return nullptr;
  const int index = m_Reader->GetPropertyIndex(name.c_str());
  if (index < 0)
    return nullptr;
  // m_Bound owns the record once push_back succeeds. The unique_ptr covers only a throwing
  // push_back, in which case it deletes the record.
  auto bound = std::make_unique<s_BoundColumn>();
  bound->m_Name = name;
  bound->m_Index = index;
  bound->m_Type = m_Reader->GetColumnType(index);
  m_Bound.push_back(bound.get());
  return &bound.release()->m_Value;
}

void c_WzStmtExpVariableCallBack::RefreshValues()
{
  // Records are bound only while a reader is present, so m_Reader is not null whenever this loop
  // has anything to do.
  for (s_BoundColumn* bound : m_Bound)
    m_Reader->GetWzDbValueAs(bound->m_Index, bound->m_Type, bound->m_Value);
}
