// The row stream encoder.
#include "RowStream.h"

#include "JsonText.h"
#include "RequestError.h"

#include <cstring>

namespace WzServe
{
// The extra 1024 bytes leave room for the row that pushes the block past `blockSize`: Flush runs
// only at EndRow, WriteEnd, WriteError or an explicit call, so a block can hold more than
// `blockSize` bytes.
c_RowStreamWriter::c_RowStreamWriter(std::ostream& out, size_t blockSize)
    : m_Out(out), m_BlockSize(blockSize)
{
  m_Block.reserve(blockSize + 1024);
}

// Lowest byte first on any host: 0x01020304 is appended as 04 03 02 01.
void c_RowStreamWriter::AppendU32(uint32_t value)
{
  char bytes[4];
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  m_Block.append(bytes, 4);
}

void c_RowStreamWriter::AppendU64(uint64_t value)
{
  char bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  m_Block.append(bytes, 8);
}

// The header frame is the five marker bytes, the JSON's length as a 32-bit number, then the JSON;
// `tableJson` is spliced in as it stands.
void c_RowStreamWriter::WriteHeader(const std::vector<s_StreamColumn>& columns,
                                    int64_t dataEpochTime, const std::string* tableJson)
{
  std::string json = "{\"columns\":[";
  for (size_t i = 0; i < columns.size(); ++i)
  {
    if (i)
      json += ',';
    json += "{\"name\":";
    AppendJsonString(json, columns[i].name);
    json += ",\"type\":" + std::to_string(columns[i].type) + "}";
  }
  json += "],\"dataEpochTime\":" + std::to_string(dataEpochTime);
  if (tableJson)
    json += ",\"table\":" + *tableJson;
  json += '}';
  m_Block.append("WZRS\x01", 5);
  AppendU32(static_cast<uint32_t>(json.size()));
  m_Block += json;
  // Each row's null bitmap is sized from this count, so WriteHeader must come before the first
  // BeginRow.
  m_ColumnCount = columns.size();
}

void c_RowStreamWriter::BeginRow()
{
  m_RowStart = m_Block.size();
  m_InRow = true;
  m_Block += 'R';
  m_BitmapAt = m_Block.size();
  // One bit per column, rounded up to whole bytes and zeroed (nothing null yet): 10 columns take 2
  // bytes.
  m_Block.append((m_ColumnCount + 7) / 8, '\0');
  m_Column = 0;
}

void c_RowStreamWriter::PutNull()
{
  // Column 9 sets bit 1 of the bitmap's byte 1; a null column adds no value bytes to the row.
  m_Block[m_BitmapAt + m_Column / 8] |= static_cast<char>(1u << (m_Column % 8));
  ++m_Column;
}

void c_RowStreamWriter::PutInt64(int64_t value)
{
  AppendU64(static_cast<uint64_t>(value));
  ++m_Column;
}

void c_RowStreamWriter::PutDouble(double value)
{
  uint64_t bits;
  // The double's bit pattern, sent lowest byte first like the integers.
  std::memcpy(&bits, &value, sizeof bits);
  AppendU64(bits);
  ++m_Column;
}

void c_RowStreamWriter::PutBytes(const void* data, size_t size)
{
  AppendU32(static_cast<uint32_t>(size));
  m_Block.append(static_cast<const char*>(data), size);
  ++m_Column;
}

// Ten bytes: the 16-bit year lowest byte first, one byte each for month, day, hour and minute (-1
// goes out as 0xFF), then the seconds' float bits.
void c_RowStreamWriter::PutDateTime(const s_DateTime& value)
{
  char bytes[10];
  uint16_t year = static_cast<uint16_t>(value.year);
  bytes[0] = static_cast<char>(year & 0xFF);
  bytes[1] = static_cast<char>(year >> 8);
  bytes[2] = static_cast<char>(value.month);
  bytes[3] = static_cast<char>(value.day);
  bytes[4] = static_cast<char>(value.hour);
  bytes[5] = static_cast<char>(value.minute);
  uint32_t bits;
  std::memcpy(&bits, &value.seconds, sizeof bits);
  for (int i = 0; i < 4; ++i)
    bytes[6 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  m_Block.append(bytes, 10);
  ++m_Column;
}

void c_RowStreamWriter::EndRow()
{
  ++m_Rows;
  m_InRow = false;
  if (m_Block.size() >= m_BlockSize)
    Flush();
}

void c_RowStreamWriter::WriteEnd()
{
  m_Block += 'E';
  // The end frame is 'E' and the row count as 64 bits.
  AppendU64(m_Rows);
  Flush();
  m_Out.flush();
}

void c_RowStreamWriter::WriteError(std::string_view message)
{
  // A row cut short by the failure is not sent.
  if (m_InRow)
    m_Block.resize(m_RowStart);
  m_InRow = false;
  // The error frame is 'X', the message length as 32 bits, then the message bytes.
  m_Block += 'X';
  AppendU32(static_cast<uint32_t>(message.size()));
  m_Block.append(message.data(), message.size());
  Flush();
  m_Out.flush();
}

void c_RowStreamWriter::Flush()
{
  if (!m_Block.empty())
  {
    m_Out.write(m_Block.data(), static_cast<std::streamsize>(m_Block.size()));
    m_Block.clear();
  }
  // The stream state is checked even when nothing was written, so a failure left by an earlier
  // write still surfaces as 499.
  if (!m_Out)
    throw c_RequestError(499, "the client closed the connection");
}
}  // namespace WzServe
