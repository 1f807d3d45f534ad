/*
 * Forwards every cursor and value call to the row decoder the reader owns. Each method first
 * checks that a decoder is present. Without one, the reader behaves as an empty answer: no
 * columns, every value null and every count 0. A reader built from a null decoder therefore needs
 * no extra checks by its caller.
 */
#include "c_TvkTableReader.h"

#include "internal/c_TvkRowDecoder.h"

#include <cstring>

namespace tvkapi
{
c_TvkTableReader::c_TvkTableReader(std::unique_ptr<internal::c_TvkRowDecoder> decoder)
    : m_Decoder(std::move(decoder))
{
}

c_TvkTableReader::~c_TvkTableReader()
{
  Close();
}

bool c_TvkTableReader::ReadNext()
{
  // Short-circuits to false without a decoder, so ReadNext never dereferences a null one.
  return m_Decoder && m_Decoder->Next();
}

void c_TvkTableReader::Close()
{
  if (m_Decoder)
    m_Decoder->Close();
}

uint64_t c_TvkTableReader::GetRowCount() const
{
  return m_Decoder ? m_Decoder->GetRowCount() : 0;
}

int c_TvkTableReader::GetColumnCount() const
{
  return m_Decoder ? m_Decoder->GetColumnCount() : 0;
}

const char* c_TvkTableReader::GetColumnName(int index) const
{
  return m_Decoder ? m_Decoder->GetColumnName(index) : nullptr;
}

c_TvkTableColumn::e_TvkValueType c_TvkTableReader::GetColumnType(int index) const
{
  // The decoder's int code is cast unchecked into the enum; without a decoder, code 0 is used.
  return static_cast<c_TvkTableColumn::e_TvkValueType>(
      m_Decoder ? m_Decoder->GetColumnType(index) : 0);
}

int c_TvkTableReader::GetColumnIndex(const char* name) const
{
  if (name == nullptr || !m_Decoder)
    return -1;
  const int count = m_Decoder->GetColumnCount();
  // Linear scan in column order, so with duplicate names the lowest index wins, as in
  // c_WzTableColumnVector::FindIndex.
  for (int i = 0; i < count; ++i)
    if (std::strcmp(m_Decoder->GetColumnName(i), name) == 0)
      return i;
  return -1;
}

bool c_TvkTableReader::IsNull(int index) const
{
  return !m_Decoder || m_Decoder->IsNull(index);
}

int64_t c_TvkTableReader::GetInt64(int index) const
{
  return m_Decoder ? m_Decoder->GetInt64(index) : 0;
}

double c_TvkTableReader::GetDouble(int index) const
{
  return m_Decoder ? m_Decoder->GetDouble(index) : 0;
}

const char* c_TvkTableReader::GetStringU8(int index) const
{
  return m_Decoder ? m_Decoder->GetTextZ(index) : nullptr;
}

const char* c_TvkTableReader::GetStringU8(int index, unsigned int& length) const
{
  size_t size = 0;
  // size starts at 0, so length reads 0 whenever there is no decoder.
  const char* text = m_Decoder ? m_Decoder->GetText(index, size) : nullptr;
  length = static_cast<unsigned int>(size);
  return text;
}

const unsigned char* c_TvkTableReader::GetBlob(int index, unsigned int& length) const
{
  size_t size = 0;
  const unsigned char* bytes = nullptr;
  // The type is checked first, so asking a geometry column for a blob returns null and length 0
  // instead of its bytes.
  if (m_Decoder && m_Decoder->GetColumnType(index) == c_TvkTableColumn::e_TvkBlob)
    bytes = m_Decoder->GetBytes(index, size);
  length = static_cast<unsigned int>(size);
  return bytes;
}

const char* c_TvkTableReader::GetGeometryFgf(int index, int& length) const
{
  size_t size = 0;
  const unsigned char* bytes = nullptr;
  // Same guard as GetBlob, the other way round: only geometry columns hand out bytes here.
  if (m_Decoder && m_Decoder->GetColumnType(index) == c_TvkTableColumn::e_TvkGeometry)
    bytes = m_Decoder->GetBytes(index, size);
  length = static_cast<int>(size);
  return reinterpret_cast<const char*>(bytes);
}

const s_TvkDateTime* c_TvkTableReader::GetDateTime(int index) const
{
  return m_Decoder ? m_Decoder->GetDateTime(index) : nullptr;
}

int64_t c_TvkTableReader::GetDataEpochTime() const
{
  return m_Decoder ? m_Decoder->GetDataEpochTime() : 0;
}

c_TvkTable* c_TvkTableReader::GetTable() const
{
  return m_Decoder ? m_Decoder->GetTable() : nullptr;
}
}  // namespace tvkapi
