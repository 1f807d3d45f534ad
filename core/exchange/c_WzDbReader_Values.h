// c_WzDbReader_Values: a reader over rows held in memory. Rows are appended
// from bind vectors; each row carries its own column names and values, and
// the columns a consumer sees are those of the row the reader stands on.
//
// The reader owns its rows and deletes them with itself. Getters read the
// part of the stored value that matches their kind, without conversion (a
// consumer asks GetColumnType first, as GetWzDbValueAs does); an index with
// no column (no current row, negative, past the row's end) gives null, 0,
// false, -1 or e_Null. Returned pointers point into the stored row and stay
// valid while the reader lives. Nothing here throws except allocation
// failures. One thread at a time.
#pragma once

#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/platform/WzExport.h>

#include <string>
#include <vector>

class c_WzDbBindPropertyVector;
class c_WzDbNameValue;
class c_WzDbNameValueCollection;

class WZDB_API c_WzDbReader_Values : public c_WzDbReader
{
public:
  // A new, empty reader; the caller owns it and deletes it like any reader.
  static c_WzDbReader_Values* Create();
  ~c_WzDbReader_Values() override;

  // Appends one row: per binding, in vector order, an entry named by the
  // binding's destination column holding a copy of the binding's own value
  // (GetValueCopy). A name given twice keeps one entry with the later value;
  // a static binding, whose value lives elsewhere, contributes its own
  // (normally null) slot. Rows may be added at any time, also while reading.
  void AddRow(const c_WzDbBindPropertyVector& bindings);

  // The integer part not 0, its low 8 and 16 bits, the double part narrowed;
  // 0 (false) for an index with no column.
  bool GetBoolean(int i) const;
  unsigned char GetByte(int i) const;
  short int GetInt16(int i) const;
  float GetSingle(int i) const;

  long long GetDataEpochTime() const override;
  tvkapi::c_TvkTable* GetExtraInfo_TvkTable() const override;
  // First entry of the current row whose name matches ignoring ASCII letter
  // case; -1 without a current row or a match.
  int GetPropertyIndex(const std::string& name) const override;
  int GetPropertyIndex(const char* name) const override;
  int GetPropertyCount() const override;
  const char* GetPropertyName(int i) const override;
  // Both the type of the stored value (e_Null for a null value).
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override;
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override;
  const char* GetColumnTableName(int i) const override;
  const char* GetColumnOriginName(int i) const override;
  // Detaches the current row but keeps the position: the next ReadNext goes
  // on after it. True.
  bool CloseReader() const override;
  // Walks the rows once; at the end the last row stays current and every
  // later call answers false.
  bool ReadNext() const override;
  bool IsNull(int i) const override;
  const c_WzDbDateTime* GetDateTime(int i) const override;
  // GetDateTime in the ISO-like text form, kept in the reader until the next
  // call; null when there is no date-time.
  const char* GetDateTimeText(int i) const override;
  double GetDouble(int i) const override;
  long long GetInt64(int i) const override;
  int GetInt32(int i) const override;
  // Always null: texts are held as UTF-8.
  const wchar_t* GetStringU16(int i) const override;
  const char* GetStringU8(int i) const override;
  const void* GetBlob(int i, unsigned int& size) const override;
  const c_WzDbGeometry* GetGeometry(int i) const override;
  const char* GetGeometryFgf(int i, int& size) const override;

protected:
  c_WzDbReader_Values();
  // The current row's entry at the index, or null.
  const c_WzDbNameValue* CheckForValue(int i) const;

private:
  const c_WzDbValue* ValueAt(int i) const;

  std::vector<c_WzDbNameValueCollection*> m_Rows;
  mutable int m_RowIndex;
  mutable bool m_PastEnd;  // the last ReadNext found no row
  mutable const c_WzDbNameValueCollection* m_CurrentRow;
  mutable std::string m_DateTimeText;
};
