// c_TvkTableReader: a forward-only cursor over the rows of an answer (a query
// or the rows an insert created). Rows are decoded as they arrive from the
// connection; only the current row is held, never the whole result.
//
// ReadNext throws c_WzException when the answer breaks off, times out or is
// malformed: a result is never silently short. Value getters never throw:
// for an index outside the columns, a null value, a column of another kind
// or no current row they answer true (IsNull) or 0 / null. Returned pointers
// stay valid until the next ReadNext, Close or the reader's deletion.
// Created by c_HttpWzTable; the caller owns and deletes it (deletion closes).
#pragma once

#include <tvkapi/TvkExport.h>
#include <tvkapi/c_TvkTableColumn.h>
#include <tvkapi/s_TvkDateTime.h>

#include <cstdint>
#include <memory>

namespace tvkapi
{
class c_TvkTable;

namespace internal
{
class c_TvkRowDecoder;
}

class TVKAPI_API c_TvkTableReader
{
public:
  // Takes over a decoder (made by the library).
  explicit c_TvkTableReader(std::unique_ptr<internal::c_TvkRowDecoder> decoder);
  c_TvkTableReader(const c_TvkTableReader&) = delete;
  c_TvkTableReader& operator=(const c_TvkTableReader&) = delete;
  // Closes the reader.
  ~c_TvkTableReader();

  // Moves to the next row; false after the last one (and after Close).
  bool ReadNext();
  // Ends reading. Rows not read yet are abandoned: the connection is dropped
  // rather than drained. Never throws.
  void Close();
  // Rows read so far.
  uint64_t GetRowCount() const;

  int GetColumnCount() const;
  // Null for an index outside the columns.
  const char* GetColumnName(int index) const;
  // The remote type code; e_TvkUnknown for an index outside the columns.
  c_TvkTableColumn::e_TvkValueType GetColumnType(int index) const;
  // Index of the first column named `name` exactly; -1 when none.
  int GetColumnIndex(const char* name) const;

  bool IsNull(int index) const;
  // int64 columns (double columns truncated toward zero).
  int64_t GetInt64(int index) const;
  // double columns (int64 columns converted).
  double GetDouble(int index) const;
  // Text columns (both text codes) as NUL-terminated UTF-8.
  const char* GetStringU8(int index) const;
  // Text columns with their byte count (a text may hold NUL characters).
  const char* GetStringU8(int index, unsigned int& length) const;
  // Blob columns: the bytes and their count.
  const unsigned char* GetBlob(int index, unsigned int& length) const;
  // Geometry columns: the FGF bytes and their count.
  const char* GetGeometryFgf(int index, int& length) const;
  // Date-time columns; null for a null value.
  const s_TvkDateTime* GetDateTime(int index) const;

  // The table's data epoch time when the answer was made (ms since 1970).
  int64_t GetDataEpochTime() const;
  // The table description the answer carried (asked for with the
  // embed-table flag of a query, always after an insert); null when none.
  // Owned by the reader.
  c_TvkTable* GetTable() const;

private:
  std::unique_ptr<internal::c_TvkRowDecoder> m_Decoder;
};
}  // namespace tvkapi
