// Writes row streams ("application/x-wzdb-rows") byte by byte for the
// decoder's tests, so that every rule of the layout can be kept or broken on
// purpose.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tvktest
{
class c_RowStreamBuilder
{
public:
  // The header with these (name, type code) columns; `extraJson` is spliced
  // after the columns member (e.g. ,"dataEpochTime":5).
  c_RowStreamBuilder& Header(const std::vector<std::pair<std::string, int>>& columns,
                             const std::string& extraJson = std::string())
  {
    std::string json = "{\"columns\":[";
    for (size_t i = 0; i < columns.size(); ++i)
    {
      if (i > 0)
        json += ',';
      json += "{\"name\":\"" + columns[i].first + "\",\"type\":" +
              std::to_string(columns[i].second) + "}";
    }
    json += "]" + extraJson + "}";
    return RawHeader(json);
  }

  c_RowStreamBuilder& RawHeader(const std::string& json, uint8_t version = 1)
  {
    m_Bytes += "WZRS";
    U8(version);
    U32(static_cast<uint32_t>(json.size()));
    m_Bytes += json;
    return *this;
  }

  // A row: the tag and the null bitmap; values follow with the calls below.
  c_RowStreamBuilder& Row(const std::vector<bool>& nulls)
  {
    m_Bytes += 'R';
    std::string bitmap((nulls.size() + 7) / 8, '\0');
    for (size_t i = 0; i < nulls.size(); ++i)
      if (nulls[i])
        bitmap[i / 8] = static_cast<char>(bitmap[i / 8] | (1 << (i % 8)));
    m_Bytes += bitmap;
    ++m_Rows;
    return *this;
  }

  c_RowStreamBuilder& I64(int64_t value)
  {
    for (int i = 0; i < 8; ++i)
      U8(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return *this;
  }

  c_RowStreamBuilder& F64(double value)
  {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return I64(static_cast<int64_t>(bits));
  }

  c_RowStreamBuilder& Bytes(const std::string& bytes)
  {
    U32(static_cast<uint32_t>(bytes.size()));
    m_Bytes += bytes;
    return *this;
  }

  c_RowStreamBuilder& DateTime(int16_t year, int8_t month, int8_t day, int8_t hour,
                               int8_t minute, float seconds)
  {
    U8(static_cast<uint8_t>(year & 0xFF));
    U8(static_cast<uint8_t>((year >> 8) & 0xFF));
    U8(static_cast<uint8_t>(month));
    U8(static_cast<uint8_t>(day));
    U8(static_cast<uint8_t>(hour));
    U8(static_cast<uint8_t>(minute));
    uint32_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    U32(bits);
    return *this;
  }

  // The end frame with the number of rows written (or another count).
  c_RowStreamBuilder& End() { return End(m_Rows); }
  c_RowStreamBuilder& End(uint64_t count)
  {
    m_Bytes += 'E';
    return I64(static_cast<int64_t>(count));
  }

  c_RowStreamBuilder& Error(const std::string& message)
  {
    m_Bytes += 'X';
    return Bytes(message);
  }

  c_RowStreamBuilder& U8(uint8_t value)
  {
    m_Bytes += static_cast<char>(value);
    return *this;
  }

  c_RowStreamBuilder& U32(uint32_t value)
  {
    for (int i = 0; i < 4; ++i)
      U8(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }

  c_RowStreamBuilder& Raw(const std::string& bytes)
  {
    m_Bytes += bytes;
    return *this;
  }

  const std::string& Bytes() const { return m_Bytes; }

private:
  std::string m_Bytes;
  uint64_t m_Rows = 0;
};
}  // namespace tvktest
