// Named values an expression can read as variables and pass by reference:
// ValueListItem is one name with its storage (its own value or a caller's),
// ValueList the list, names unique and compared exactly.
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <string>
#include <vector>

namespace ExprEval
{
class WZDB_API ValueListItem
{
public:
  // An item storing its own value; `initial` (may be null) becomes the
  // default and the current value, else both are null.
  ValueListItem(const std::string& name, const c_WzDbValue* initial, bool constant);
  // An item bound to the caller's storage `address` (not owned; null raises
  // NullPointerException "ValueListItem::ValueListItem"); `initial` (may be
  // null) becomes the default and is written to the storage.
  ValueListItem(const std::string& name, c_WzDbValue* address, const c_WzDbValue* initial,
                bool constant);
  ~ValueListItem();
  ValueListItem(const ValueListItem&) = delete;
  ValueListItem& operator=(const ValueListItem&) = delete;

  const std::string& GetName() const { return m_Name; }
  bool IsConstant() const { return m_Constant; }
  // The storage: the caller's when bound, else the item's own value.
  c_WzDbValue* GetAddress() { return m_Address ? m_Address : &m_Value; }
  const c_WzDbValue* GetAddress() const { return m_Address ? m_Address : &m_Value; }
  // The current value becomes a copy of the default.
  void Reset();

private:
  std::string m_Name;
  bool m_Constant;
  c_WzDbValue m_Value;
  c_WzDbValue* m_Address;
  c_WzDbValue m_Default;
};

class WZDB_API ValueList
{
public:
  ValueList();
  ~ValueList();
  ValueList(const ValueList&) = delete;
  ValueList& operator=(const ValueList&) = delete;

  // Appends an item with its own storage; `initial` may be null. A name
  // already present raises AlreadyExistsException with the name.
  void Add(const std::string& name, const c_WzDbValue* initial = nullptr, bool constant = false);
  // Appends an item bound to `address` (not owned; it must outlive the list
  // and every tree that reads it); `initial` may be null. A name already
  // present raises AlreadyExistsException, a null address
  // NullPointerException "ValueList::AddAddress".
  void AddAddress(const std::string& name, c_WzDbValue* address,
                  const c_WzDbValue* initial = nullptr, bool constant = false);
  // The storage of `name`, or null; valid until Clear or destruction.
  c_WzDbValue* GetAddress(const std::string& name);
  bool IsConstant(const std::string& name) const;

  size_t Count() const { return m_Items.size(); }
  // Copies out the name and/or the current value of item `index` (either
  // pointer may be null); an index not below Count() raises
  // std::out_of_range.
  void Item(size_t index, std::string* name, c_WzDbValue* value) const;

  // Adds the constants "E" and "PI".
  void AddDefaultValues();
  // Every item's current value becomes a copy of its default.
  void Reset();
  // Deletes every item.
  void Clear();

private:
  const ValueListItem* Find(const std::string& name) const;

  std::vector<ValueListItem*> m_Items;
};
}  // namespace ExprEval
