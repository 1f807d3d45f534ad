// Reader services of the bindings, on the frame's reader interface.
#include "internal/WzBindReaderAccess.h"

#include <wzdb/schema/c_WzDbValue.h>

// The bindings are built before the frame's reader; until its interface is
// part of the library no c_WzDbReader object can exist, so the services below
// are never reached with one and answer "no such column".
#if __has_include(<wzdb/frame/c_WzDbReader.h>)
#include <wzdb/frame/c_WzDbReader.h>
#define WZDB_BIND_HAS_READER 1
#else
#define WZDB_BIND_HAS_READER 0
#endif

namespace wzdb_schema
{
#if WZDB_BIND_HAS_READER
int ReaderPropertyIndex(const c_WzDbReader* reader, const char* name)
{
  return reader->GetPropertyIndex(name);
}

const char* ReaderPropertyName(const c_WzDbReader* reader, int index)
{
  return reader->GetPropertyName(index);
}

void ReaderReadValue(const c_WzDbReader* reader, int index, c_WzDbValue& out)
{
  reader->GetWzDbValue(index, out);
}
#else
int ReaderPropertyIndex(const c_WzDbReader*, const char*)
{
  return -1;
}

const char* ReaderPropertyName(const c_WzDbReader*, int)
{
  return nullptr;
}

void ReaderReadValue(const c_WzDbReader*, int, c_WzDbValue& out)
{
  out.SetNull();
}
#endif
}  // namespace wzdb_schema
