/*
 * Decodes the row stream one frame at a time from a byte source, holding in one buffer only the
 * bytes from m_RowStart onward. Need pulls bytes from the source, compacting or growing the
 * buffer, and every Take and Read step goes through it. Next drives the state machine: it runs
 * ReadHeader first if needed, and the state then moves from e_Start to e_Rows to e_Ended, e_Failed
 * or e_Closed. Cells store offsets relative to m_RowStart, so the getters stay correct after the
 * buffer moves. Fail stores the exception and abandons the source, and Next rethrows the stored
 * exception on any later call.
 */
#include "c_TvkRowDecoder.h"

#include "TvkJson.h"

#include "../c_TvkTable.h"
#include "../c_TvkTableColumn.h"

#include <cmath>
#include <cstring>

namespace tvkapi
{
namespace internal
{
namespace
{
// First buffer size. Need also uses a quarter of it (16 KiB) as the least free space that makes
// compaction worth doing instead of growth.
const size_t kInitialCapacity = 64 * 1024;
const char kMagic[4] = {'W', 'Z', 'R', 'S'};
const uint8_t kVersion = 1;

// Little-endian: bytes 0x34 0x12 give 0x1234. Reading through unsigned char stops bytes above 0x7F
// from sign-extending.
uint16_t LoadU16(const char* p)
{
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t LoadU32(const char* p)
{
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The low 32-bit word comes first, as in the rest of the stream.
uint64_t LoadU64(const char* p)
{
  return static_cast<uint64_t>(LoadU32(p)) | (static_cast<uint64_t>(LoadU32(p + 4)) << 32);
}

// Only these types carry a u32 length prefix in a row. Every other type has a fixed width.
bool IsVariableLength(int type)
{
  return type == c_TvkTableColumn::e_TvkStringU16 || type == c_TvkTableColumn::e_TvkStringU8 ||
         type == c_TvkTableColumn::e_TvkBlob || type == c_TvkTableColumn::e_TvkGeometry;
}
}  // namespace

c_TvkRowDecoder::c_TvkRowDecoder(std::unique_ptr<c_TvkByteSource> source)
    : c_TvkRowDecoder(std::move(source), s_Limits())
{
}

c_TvkRowDecoder::c_TvkRowDecoder(std::unique_ptr<c_TvkByteSource> source, const s_Limits& limits)
    : m_Source(std::move(source)),
      m_Limits(limits),
      m_State(e_Start),
      m_Capacity(0),
      m_RowStart(0),
      m_Pos(0),
      m_End(0),
      m_HasRow(false),
      m_RowCount(0),
      m_DataEpochTime(0)
{
}

c_TvkRowDecoder::~c_TvkRowDecoder()
{
  Close();
}

// The state changes before the source is released, and the exception is kept so that Next can
// throw this same exception again later.
void c_TvkRowDecoder::Fail(int code, const std::string& message)
{
  m_State = e_Failed;
  m_HasRow = false;
  m_Failure.emplace(code, message);
  ReleaseSource(true);
  throw *m_Failure;
}

// After Fail, m_Source is already null, so the release here does nothing more.
void c_TvkRowDecoder::Close() noexcept
{
  if (m_State == e_Closed)
    return;
  // A stream read to its end frame needs nothing more; any other is cut.
  ReleaseSource(m_State != e_Ended);
  m_State = e_Closed;
  m_HasRow = false;
  m_Buf.reset();
  m_Capacity = 0;
  m_RowStart = m_Pos = m_End = 0;
}

// Resetting m_Source makes later calls no-ops, so the source is never abandoned twice.
void c_TvkRowDecoder::ReleaseSource(bool abandon) noexcept
{
  if (!m_Source)
    return;
  if (abandon)
    m_Source->Abandon();
  m_Source.reset();
}

// The new size doubles but is capped at required, and is never below 64 KiB. For example, with
// capacity 64 KiB and required 100 KiB, doubling gives 128 KiB, which is capped to 100 KiB. Bytes
// before m_RowStart are dropped, and positions are rebased to 0.
void c_TvkRowDecoder::Grow(size_t required)
{
  size_t capacity = m_Capacity == 0 ? kInitialCapacity : m_Capacity * 2;
  // Never more than the bytes the current row needs, and those only as far
  // as they have arrived: the caller grows again after each read.
  if (capacity > required)
    capacity = required < kInitialCapacity ? kInitialCapacity : required;
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (m_End > m_RowStart)
    std::memcpy(bigger.get(), m_Buf.get() + m_RowStart, m_End - m_RowStart);
  m_Pos -= m_RowStart;
  m_End -= m_RowStart;
  m_RowStart = 0;
  m_Buf = std::move(bigger);
  m_Capacity = capacity;
}

// The size check comes before any allocation, so a claimed length costs nothing until its bytes
// arrive.
void c_TvkRowDecoder::Need(size_t n)
{
  // Bytes the row being read will hold once these are in.
  const size_t rowBytes = (m_Pos - m_RowStart) + n;
  if (rowBytes > m_Limits.m_MaxRowBytes)
    Fail(c_WzException::e_ErrAnswer, "a row of the answer is larger than the limit of " +
                                         std::to_string(m_Limits.m_MaxRowBytes) + " bytes");
  if (m_End - m_Pos >= n)
    return;
  // A source may return fewer bytes than asked for, so reading loops until n bytes lie past m_Pos.
  while (m_End - m_Pos < n)
  {
    if (m_End == m_Capacity)
    {
      // Compaction happens only when it would leave at least 16 KiB free. Otherwise the buffer
      // grows, just enough for the row and capped at rowBytes.
      if (m_RowStart > 0 && m_Capacity - (m_End - m_RowStart) >= kInitialCapacity / 4)
      {
        // Move the row being read to the front.
        std::memmove(m_Buf.get(), m_Buf.get() + m_RowStart, m_End - m_RowStart);
        m_Pos -= m_RowStart;
        m_End -= m_RowStart;
        m_RowStart = 0;
      }
      else
      {
        // Grow by what may still come, never by more than the row needs.
        const size_t held = m_End - m_RowStart;
        size_t required = rowBytes;
        if (required < held + 1)
          required = held + 1;
        Grow(required);
      }
    }
    // The source is gone after Fail, ReadEnd or Close.
    if (!m_Source)
      Fail(c_WzException::e_ErrStream, "the answer has no connection to read from");
    size_t got = 0;
    try
    {
      got = m_Source->Read(m_Buf.get() + m_End, m_Capacity - m_End);
    }
    catch (const c_WzException& e)
    {
      // Passing the error through Fail keeps the source's code and message but puts the decoder
      // into e_Failed.
      Fail(e.GetCode(), e.GetMessage());
    }
    // A read of 0 bytes means the source has ended.
    if (got == 0)
      Fail(c_WzException::e_ErrStream,
           "the answer ended before its end mark (" + std::to_string(m_RowCount) +
               " rows read): the server stopped or the connection broke");
    m_End += got;
  }
}

uint8_t c_TvkRowDecoder::TakeU8()
{
  Need(1);
  return static_cast<uint8_t>(m_Buf[m_Pos++]);
}

uint32_t c_TvkRowDecoder::TakeU32()
{
  Need(4);
  const uint32_t value = LoadU32(m_Buf.get() + m_Pos);
  m_Pos += 4;
  return value;
}

uint64_t c_TvkRowDecoder::TakeU64()
{
  Need(8);
  const uint64_t value = LoadU64(m_Buf.get() + m_Pos);
  m_Pos += 8;
  return value;
}

void c_TvkRowDecoder::ReadHeader()
{
  if (m_State != e_Start)
    return;
  // Marking the row start here keeps the magic and version bytes in the buffer while Need reads.
  m_RowStart = m_Pos;
  Need(sizeof kMagic + 1);
  if (std::memcmp(m_Buf.get() + m_Pos, kMagic, sizeof kMagic) != 0)
    Fail(c_WzException::e_ErrAnswer, "the answer is not a row stream");
  m_Pos += sizeof kMagic;
  const uint8_t version = TakeU8();
  if (version != kVersion)
    Fail(c_WzException::e_ErrAnswer,
         "row stream version " + std::to_string(version) + " is not supported");
  const uint32_t length = TakeU32();
  // The header length is checked before Need allocates for it. Need also checks it against
  // m_MaxRowBytes.
  if (length > m_Limits.m_MaxHeaderBytes)
    Fail(c_WzException::e_ErrAnswer, "the row stream header is larger than the limit");
  m_RowStart = m_Pos;
  Need(length);
  TvkJson::s_RowStreamHeader header;
  try
  {
    TvkJson::ReadRowStreamHeader(m_Buf.get() + m_Pos, length, header);
  }
  catch (const c_WzException& e)
  {
    Fail(e.GetCode(), e.GetMessage());
  }
  m_Pos += length;
  m_RowStart = m_Pos;
  if (header.m_Columns.size() > m_Limits.m_MaxColumns)
    Fail(c_WzException::e_ErrAnswer, "the row stream names too many columns");
  for (auto& column : header.m_Columns)
  {
    if (!c_TvkTableColumn::IsKnownType(column.second))
      Fail(c_WzException::e_ErrAnswer, "column \"" + column.first + "\" has the unknown type code " +
                                           std::to_string(column.second));
    m_Columns.push_back(s_Column{std::move(column.first), column.second});
  }
  m_DataEpochTime = header.m_DataEpochTime;
  m_Table = std::move(header.m_Table);
  m_Cells.resize(m_Columns.size());
  m_TextCopies.resize(m_Columns.size());
  // Row numbers start at 1 because m_RowCount is incremented after each row, so 0 marks a column
  // with no copy yet.
  m_TextCopyRow.assign(m_Columns.size(), 0);
  m_State = e_Rows;
}

bool c_TvkRowDecoder::Next()
{
  switch (m_State)
  {
    case e_Start:
      ReadHeader();
      break;
    case e_Rows:
      break;
    case e_Ended:
    case e_Closed:
      m_HasRow = false;
      return false;
    case e_Failed:
      throw *m_Failure;
  }
  m_HasRow = false;
  // Moving the row start lets Need discard the previous row. This is what ends the validity of
  // pointers returned for that row.
  m_RowStart = m_Pos;
  const uint8_t tag = TakeU8();
  switch (tag)
  {
    case 'R':
      ReadRow();
      m_HasRow = true;
      ++m_RowCount;
      return true;
    case 'E':
      ReadEnd();
      return false;
    case 'X':
      ReadError();
      return false;  // not reached
    default:
      Fail(c_WzException::e_ErrAnswer,
           "unexpected frame " + std::to_string(static_cast<int>(tag)) + " in the row stream");
  }
}

// The bitmap offset and cell offsets are kept relative to m_RowStart because later Need calls may
// compact or reallocate the buffer.
void c_TvkRowDecoder::ReadRow()
{
  // Offsets are kept from the tag byte, which stays the row's first byte.
  const size_t columns = m_Columns.size();
  const size_t bitmapBytes = (columns + 7) / 8;
  Need(bitmapBytes);
  const size_t bitmapOffset = m_Pos - m_RowStart;
  m_Pos += bitmapBytes;
  for (size_t i = 0; i < columns; ++i)
  {
    s_Cell& cell = m_Cells[i];
    const unsigned char bits =
        static_cast<unsigned char>(m_Buf[m_RowStart + bitmapOffset + i / 8]);
    // Bit i%8 of byte i/8, least significant bit first: column 9 is bit 1 of byte 1. A null cell
    // keeps its old value, but GetCell checks m_Null first.
    cell.m_Null = (bits >> (i % 8)) & 1;
    if (cell.m_Null)
      continue;
    const int type = m_Columns[i].m_Type;
    if (IsVariableLength(type))
    {
      const uint32_t length = TakeU32();
      Need(length);
      cell.m_Offset = m_Pos - m_RowStart;
      cell.m_Length = length;
      m_Pos += length;
    }
    else if (type == c_TvkTableColumn::e_TvkInt64)
    {
      cell.m_Int64 = static_cast<int64_t>(TakeU64());
    }
    else if (type == c_TvkTableColumn::e_TvkDouble)
    {
      const uint64_t bits64 = TakeU64();
      std::memcpy(&cell.m_Double, &bits64, sizeof bits64);
    }
    else  // e_TvkDateTime
    {
      // The ten bytes are a u16 year, single bytes for month, day, hour and minute, and a u32
      // copied bit for bit into m_Seconds.
      Need(10);
      const char* p = m_Buf.get() + m_Pos;
      s_TvkDateTime& dt = cell.m_DateTime;
      dt.m_Year = static_cast<int16_t>(LoadU16(p));
      dt.m_Month = static_cast<int8_t>(p[2]);
      dt.m_Day = static_cast<int8_t>(p[3]);
      dt.m_Hour = static_cast<int8_t>(p[4]);
      dt.m_Minute = static_cast<int8_t>(p[5]);
      const uint32_t seconds = LoadU32(p + 6);
      std::memcpy(&dt.m_Seconds, &seconds, sizeof seconds);
      m_Pos += 10;
    }
  }
}

void c_TvkRowDecoder::ReadEnd()
{
  // The end frame's count must equal the rows actually decoded.
  const uint64_t count = TakeU64();
  if (count != m_RowCount)
    Fail(c_WzException::e_ErrStream, "the answer announced " + std::to_string(count) +
                                         " rows but carried " + std::to_string(m_RowCount));
  // Nothing may follow the end mark.
  if (m_End > m_Pos)
    Fail(c_WzException::e_ErrAnswer, "bytes follow the end of the row stream");
  // One more read must report the end, so trailing bytes still in the connection are also
  // rejected.
  char extra;
  size_t more = 0;
  try
  {
    more = m_Source->Read(&extra, 1);
  }
  catch (const c_WzException& e)
  {
    Fail(e.GetCode(), e.GetMessage());
  }
  if (more != 0)
    Fail(c_WzException::e_ErrAnswer, "bytes follow the end of the row stream");
  // The answer is complete: its connection goes now, not with the reader.
  ReleaseSource(false);
  m_State = e_Ended;
  m_HasRow = false;
  m_Buf.reset();
  m_Capacity = 0;
  m_RowStart = m_Pos = m_End = 0;
}

void c_TvkRowDecoder::ReadError()
{
  const uint32_t length = TakeU32();
  // The message is cut to the limit. For example, a 5 MiB length keeps 1 MiB. The rest is never
  // read, because Fail abandons the source.
  const size_t kept = length < m_Limits.m_MaxMessageBytes ? length : m_Limits.m_MaxMessageBytes;
  Need(kept);
  const std::string message(m_Buf.get() + m_Pos, kept);
  Fail(c_WzException::e_ErrStream, "the server stopped the answer after " +
                                       std::to_string(m_RowCount) + " rows: " + message);
}

// A type of 0 accepts any column type. Any other value must match the column's type exactly.
const c_TvkRowDecoder::s_Cell* c_TvkRowDecoder::GetCell(int index, int type) const
{
  if (!m_HasRow || index < 0 || static_cast<size_t>(index) >= m_Cells.size())
    return nullptr;
  const s_Cell& cell = m_Cells[static_cast<size_t>(index)];
  if (cell.m_Null)
    return nullptr;
  if (type != 0 && m_Columns[static_cast<size_t>(index)].m_Type != type)
    return nullptr;
  return &cell;
}

const char* c_TvkRowDecoder::GetColumnName(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_Columns.size())
    return nullptr;
  return m_Columns[static_cast<size_t>(index)].m_Name.c_str();
}

int c_TvkRowDecoder::GetColumnType(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_Columns.size())
    return 0;
  return m_Columns[static_cast<size_t>(index)].m_Type;
}

bool c_TvkRowDecoder::IsNull(int index) const
{
  return GetCell(index, 0) == nullptr;
}

int64_t c_TvkRowDecoder::GetInt64(int index) const
{
  if (const s_Cell* cell = GetCell(index, c_TvkTableColumn::e_TvkInt64))
    return cell->m_Int64;
  // Truncates toward zero, so -2.7 gives -2. Values of 1e19 and NaN fail the range test and give
  // 0.
  if (const s_Cell* cell = GetCell(index, c_TvkTableColumn::e_TvkDouble))
  {
    const double value = std::trunc(cell->m_Double);
    // The range of int64 is [-2^63, 2^63); both limits are exact doubles.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
      return static_cast<int64_t>(value);
  }
  return 0;
}

double c_TvkRowDecoder::GetDouble(int index) const
{
  if (const s_Cell* cell = GetCell(index, c_TvkTableColumn::e_TvkDouble))
    return cell->m_Double;
  if (const s_Cell* cell = GetCell(index, c_TvkTableColumn::e_TvkInt64))
    return static_cast<double>(cell->m_Int64);
  return 0;
}

const char* c_TvkRowDecoder::GetText(int index, size_t& length) const
{
  length = 0;
  const s_Cell* cell = GetCell(index, 0);
  if (cell == nullptr)
    return nullptr;
  const int type = m_Columns[static_cast<size_t>(index)].m_Type;
  if (type != c_TvkTableColumn::e_TvkStringU8 && type != c_TvkTableColumn::e_TvkStringU16)
    return nullptr;
  length = cell->m_Length;
  // The pointer goes into the buffer and stays valid only until Next moves the row start.
  return m_Buf.get() + m_RowStart + cell->m_Offset;
}

const char* c_TvkRowDecoder::GetTextZ(int index) const
{
  size_t length = 0;
  const char* text = GetText(index, length);
  if (text == nullptr)
    return nullptr;
  const size_t i = static_cast<size_t>(index);
  // The copy is remade only for a new row, so repeated calls in one row return the same pointer.
  // The members are mutable because this method is const.
  if (m_TextCopyRow[i] != m_RowCount)
  {
    m_TextCopies[i].assign(text, length);
    m_TextCopyRow[i] = m_RowCount;
  }
  return m_TextCopies[i].c_str();
}

const unsigned char* c_TvkRowDecoder::GetBytes(int index, size_t& length) const
{
  length = 0;
  const s_Cell* cell = GetCell(index, 0);
  if (cell == nullptr)
    return nullptr;
  const int type = m_Columns[static_cast<size_t>(index)].m_Type;
  if (type != c_TvkTableColumn::e_TvkBlob && type != c_TvkTableColumn::e_TvkGeometry)
    return nullptr;
  length = cell->m_Length;
  // Like GetText, this points into the buffer for the current row only.
  return reinterpret_cast<const unsigned char*>(m_Buf.get() + m_RowStart + cell->m_Offset);
}

const s_TvkDateTime* c_TvkRowDecoder::GetDateTime(int index) const
{
  // Only date-time columns match. Null, other types and positions outside the columns give null.
  const s_Cell* cell = GetCell(index, c_TvkTableColumn::e_TvkDateTime);
  return cell == nullptr ? nullptr : &cell->m_DateTime;
}
}  // namespace internal
}  // namespace tvkapi
