// c_TvkRowDecoder: reads the row stream ("application/x-wzdb-rows") from a
// byte source as the bytes arrive, one row at a time: only the current row
// (and a read-ahead window) is held, never the whole result.
//
// Stream layout (little-endian): "WZRS", version byte 1, u32 length and a
// UTF-8 JSON header naming the columns; then frames, each led by one tag
// byte: 'R' a row (null bitmap, then each non-null value), 'E' the end (u64
// count of rows sent), 'X' an error after rows began (u32 length, message).
//
// Every length read from the stream is checked against the limits before
// anything is allocated for it, and the buffer only grows as bytes actually
// arrive, so a stream that claims a huge value costs no more memory than the
// bytes it really sends. A stream that ends before 'E', whose count differs
// from the rows read, or that breaks any rule of the layout throws
// c_WzException (e_ErrStream, e_ErrAnswer); once failed, every further call
// of Next throws the same again.
#pragma once

#include "c_TvkByteSource.h"

#include "../c_WzException.h"
#include "../s_TvkDateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvkapi
{
class c_TvkTable;

namespace internal
{
class c_TvkRowDecoder
{
public:
  struct s_Limits
  {
    size_t m_MaxHeaderBytes = size_t(16) << 20;  // JSON header
    size_t m_MaxRowBytes = size_t(1) << 30;      // one row, all values together
    size_t m_MaxColumns = 100000;
    size_t m_MaxMessageBytes = size_t(1) << 20;  // 'X' message
  };

  explicit c_TvkRowDecoder(std::unique_ptr<c_TvkByteSource> source);
  c_TvkRowDecoder(std::unique_ptr<c_TvkByteSource> source, const s_Limits& limits);
  ~c_TvkRowDecoder();
  c_TvkRowDecoder(const c_TvkRowDecoder&) = delete;
  c_TvkRowDecoder& operator=(const c_TvkRowDecoder&) = delete;

  // Reads the header: columns, data epoch time, table description. Called
  // once before Next (Next calls it when it was not).
  void ReadHeader();
  // Moves to the next row: true when one was read, false after the end
  // frame (and on every later call). Throws as described above.
  bool Next();
  // Stops reading: the source abandons the rest; Next then returns false.
  void Close() noexcept;
  bool IsClosed() const { return m_State == e_Closed; }
  // Rows read so far.
  uint64_t GetRowCount() const { return m_RowCount; }

  int GetColumnCount() const { return static_cast<int>(m_Columns.size()); }
  // Null for an index outside the columns.
  const char* GetColumnName(int index) const;
  // Remote type code; 0 for an index outside the columns.
  int GetColumnType(int index) const;
  int64_t GetDataEpochTime() const { return m_DataEpochTime; }
  // The table description the header carried; null when none. Owned by the
  // decoder.
  c_TvkTable* GetTable() const { return m_Table.get(); }

  // Values of the current row. Without a current row, for an index outside
  // the columns, a null value or a column of another kind: true from IsNull,
  // 0 or null from the rest. Pointers stay valid until the next Next.
  bool IsNull(int index) const;
  // int64 columns; double columns converted (truncated toward zero, 0 when
  // beyond the range).
  int64_t GetInt64(int index) const;
  // double columns; int64 columns converted.
  double GetDouble(int index) const;
  // Text columns (10 and 11): the bytes and their count (no terminating NUL).
  const char* GetText(int index, size_t& length) const;
  // Text columns as a NUL-terminated text (copied once per row and column).
  const char* GetTextZ(int index) const;
  // Blob columns (12) and geometry columns (14): the bytes and their count.
  const unsigned char* GetBytes(int index, size_t& length) const;
  // Date-time columns (3).
  const s_TvkDateTime* GetDateTime(int index) const;

private:
  enum e_State
  {
    e_Start,
    e_Rows,
    e_Ended,
    e_Failed,
    e_Closed,
  };

  struct s_Column
  {
    std::string m_Name;
    int m_Type;
  };

  struct s_Cell
  {
    bool m_Null = true;
    union
    {
      int64_t m_Int64;
      double m_Double;
    };
    s_TvkDateTime m_DateTime;
    size_t m_Offset = 0;  // from the row's first byte
    size_t m_Length = 0;
    s_Cell() : m_Int64(0) {}
  };

  [[noreturn]] void Fail(int code, const std::string& message);
  // Lets the source go (its connection with it), first abandoning what it
  // still holds when asked to.
  void ReleaseSource(bool abandon) noexcept;
  // Makes `n` bytes available at m_Pos; throws when the stream ends first.
  void Need(size_t n);
  void Grow(size_t required);
  uint8_t TakeU8();
  uint32_t TakeU32();
  uint64_t TakeU64();
  void ReadRow();
  void ReadEnd();
  void ReadError();
  const s_Cell* GetCell(int index, int type) const;

  std::unique_ptr<c_TvkByteSource> m_Source;
  s_Limits m_Limits;
  e_State m_State;
  std::optional<c_WzException> m_Failure;

  std::unique_ptr<char[]> m_Buf;
  size_t m_Capacity;
  size_t m_RowStart;  // first byte of the row being read (kept on compaction)
  size_t m_Pos;       // next byte to decode
  size_t m_End;       // end of the bytes read

  std::vector<s_Column> m_Columns;
  std::vector<s_Cell> m_Cells;
  mutable std::vector<std::string> m_TextCopies;
  mutable std::vector<uint64_t> m_TextCopyRow;  // row number + 1 of each copy
  bool m_HasRow;
  uint64_t m_RowCount;
  int64_t m_DataEpochTime;
  std::unique_ptr<c_TvkTable> m_Table;
};
}  // namespace internal
}  // namespace tvkapi
