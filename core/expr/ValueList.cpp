// ValueList and its items: named storage for variables and references.
#include <wzdb/expr/ValueList.h>

#include <wzdb/expr/Exception.h>

#include <memory>
#include <stdexcept>

namespace ExprEval
{
// Without an initial value the default and the value keep their default-constructed state;
// m_Address stays null, so GetAddress returns &m_Value.
ValueListItem::ValueListItem(const std::string& name, const c_WzDbValue* initial, bool constant)
    : m_Name(name), m_Constant(constant), m_Address(nullptr)
{
  if (initial)
  {
    m_Default = *initial;
    m_Value = *initial;
  }
}

ValueListItem::ValueListItem(const std::string& name, c_WzDbValue* address,
                             const c_WzDbValue* initial, bool constant)
    : m_Name(name), m_Constant(constant), m_Address(address)
{
  // Checked before anything is written through the address; the initial value then goes straight
  // into the caller's storage, replacing what it held.
  if (!address)
    throw NullPointerException("ValueListItem::ValueListItem");
  if (initial)
  {
    m_Default = *initial;
    *m_Address = *initial;
  }
}

ValueListItem::~ValueListItem() = default;

// For a bound item this overwrites the caller's storage with the default.
void ValueListItem::Reset()
{
  *GetAddress() = m_Default;
}

ValueList::ValueList() = default;

ValueList::~ValueList()
{
  Clear();
}

const ValueListItem* ValueList::Find(const std::string& name) const
{
  // Linear search with exact, case-sensitive comparison; Add and AddAddress keep names unique, so
  // the first match is the only one.
  for (const ValueListItem* item : m_Items)
    if (item->GetName() == name)
      return item;
  return nullptr;
}

void ValueList::Add(const std::string& name, const c_WzDbValue* initial, bool constant)
{
  if (Find(name))
    throw AlreadyExistsException(name);
  // The unique_ptr deletes the item if push_back throws; once stored, the raw pointer is owned by
  // the list and freed by Clear.
  std::unique_ptr<ValueListItem> item(new ValueListItem(name, initial, constant));
  m_Items.push_back(item.get());
  item.release();
}

void ValueList::AddAddress(const std::string& name, c_WzDbValue* address,
                           const c_WzDbValue* initial, bool constant)
{
  // The name is checked before the address, so a duplicate name with a null address raises
  // AlreadyExistsException.
  if (Find(name))
    throw AlreadyExistsException(name);
  if (!address)
    throw NullPointerException("ValueList::AddAddress");
  std::unique_ptr<ValueListItem> item(new ValueListItem(name, address, initial, constant));
  m_Items.push_back(item.get());
  item.release();
}

c_WzDbValue* ValueList::GetAddress(const std::string& name)
{
  const ValueListItem* item = Find(name);
  return item ? const_cast<ValueListItem*>(item)->GetAddress() : nullptr;
}

bool ValueList::IsConstant(const std::string& name) const
{
  const ValueListItem* item = Find(name);
  return item && item->IsConstant();
}

void ValueList::Item(size_t index, std::string* name, c_WzDbValue* value) const
{
  const ValueListItem* item = m_Items.at(index);
  if (name)
    *name = item->GetName();
  if (value)
    *value = *item->GetAddress();
}

void ValueList::AddDefaultValues()
{
  c_WzDbValue e(2.718281828459045);
  c_WzDbValue pi(3.141592653589793);
  // If PI is already present, Add throws here after E has been added, and E stays in the list.
  Add("E", &e, true);
  Add("PI", &pi, true);
}

void ValueList::Reset()
{
  for (ValueListItem* item : m_Items)
    item->Reset();
}

void ValueList::Clear()
{
  for (ValueListItem* item : m_Items)
    delete item;
  m_Items.clear();
}
}  // namespace ExprEval
