// Fuzzes the client library's row-stream decoder: any byte string, handed
// over in pieces of any size, must give rows or c_WzException, never a
// crash, undefined behaviour or an allocation beyond the bytes that came.
// The first input byte chooses the piece size; the rest is the stream.
// Run with -malloc_limit_mb=64 so that a length believed before its bytes
// arrived shows as a failure.
#include <tvkapi/c_TvkTable.h>
#include <tvkapi/c_TvkTableReader.h>
#include <tvkapi/c_WzException.h>

#include "internal/c_TvkRowDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace tvkapi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const size_t step = data[0] == 0 ? size : data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  auto decoder = std::make_unique<internal::c_TvkRowDecoder>(
      std::make_unique<internal::c_TvkMemorySource>(std::move(bytes), step));
  c_TvkTableReader reader(std::move(decoder));
  uint64_t rows = 0;
  bool failed = false;
  try
  {
    while (reader.ReadNext())
    {
      ++rows;
      const int columns = reader.GetColumnCount();
      for (int i = -1; i <= columns; ++i)
      {
        (void)reader.IsNull(i);
        (void)reader.GetInt64(i);
        (void)reader.GetDouble(i);
        unsigned int length = 0;
        if (const char* text = reader.GetStringU8(i, length))
        {
          volatile char last = length > 0 ? text[length - 1] : 0;
          (void)last;
          const char* z = reader.GetStringU8(i);
          if (z == nullptr || z[length] != '\0')
            __builtin_trap();
        }
        if (const unsigned char* blob = reader.GetBlob(i, length))
        {
          volatile unsigned char last = length > 0 ? blob[length - 1] : 0;
          (void)last;
        }
        int fgfLength = 0;
        if (const char* fgf = reader.GetGeometryFgf(i, fgfLength))
        {
          volatile char last = fgfLength > 0 ? fgf[fgfLength - 1] : 0;
          (void)last;
        }
        if (const s_TvkDateTime* when = reader.GetDateTime(i))
          (void)when->m_Seconds;
        (void)reader.GetColumnName(i);
        (void)reader.GetColumnType(i);
      }
    }
  }
  catch (const c_WzException&)
  {
    failed = true;
  }
  if (reader.GetRowCount() != rows)
    __builtin_trap();
  if (failed)
  {
    // A failed stream stays failed: never an empty, seemingly complete end.
    try
    {
      reader.ReadNext();
      __builtin_trap();
    }
    catch (const c_WzException&)
    {
    }
  }
  else if (reader.ReadNext())
  {
    __builtin_trap();
  }
  if (const c_TvkTable* table = reader.GetTable())
    (void)table->m_Columns.GetCount();
  return 0;
}
