// c_RowStreamWriter writes the row stream of query and insert answers
// (application/x-wzdb-rows, server/PROTOCOL.md section 8.4): the header, one
// 'R' frame per row, then 'E' with the row count or 'X' with an error. Rows
// are encoded into one reused block that goes to the output stream whenever
// it is full, so a long result never sits in memory and no row allocates.
#pragma once

#include "ServerValue.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace WzServe
{
struct s_StreamColumn
{
  std::string name;
  int type = 0;
};

class c_RowStreamWriter
{
public:
  // Writes to `out` (which must outlive the writer) in blocks of about
  // `blockSize` bytes. Writing to a stream that failed throws
  // c_RequestError(499), which tells the caller the client has gone.
  explicit c_RowStreamWriter(std::ostream& out, size_t blockSize = 64 * 1024);

  // The header; `tableJson` is the table object to embed, or null.
  void WriteHeader(const std::vector<s_StreamColumn>& columns, int64_t dataEpochTime,
                   const std::string* tableJson);

  // A row: BeginRow, then one Put per column in column order, then EndRow.
  void BeginRow();
  void PutNull();
  void PutInt64(int64_t value);
  void PutDouble(double value);
  // Text (UTF-8), blob or FGF bytes.
  void PutBytes(const void* data, size_t size);
  void PutDateTime(const s_DateTime& value);
  void EndRow();

  // The end frame with the number of rows; everything goes out.
  void WriteEnd();
  // The error frame; everything goes out. Nothing may follow.
  void WriteError(std::string_view message);

  uint64_t GetRowCount() const { return m_Rows; }
  // Sends what is buffered.
  void Flush();

private:
  void AppendU32(uint32_t value);
  void AppendU64(uint64_t value);

  std::ostream& m_Out;
  const size_t m_BlockSize;
  std::string m_Block;
  size_t m_ColumnCount = 0;
  size_t m_RowStart = 0;  // where the current row's frame starts
  bool m_InRow = false;
  size_t m_BitmapAt = 0;  // where the current row's null bitmap starts
  size_t m_Column = 0;    // the next column of the current row
  uint64_t m_Rows = 0;
};
}  // namespace WzServe
