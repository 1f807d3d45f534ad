// Every access to shapelib's handle internals.
#include "c_WzShpLibAccess.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The one definition of the version this code targets; both the build-time messages below and
// GetWrittenForVersion use it, so they name the same version.
#define WZSHP_WRITTEN_FOR "1.5.0"

// Compares two strings at compile time so that it can be used in a static_assert: it recurses
// while the characters match and succeeds when both reach the terminator together. For example,
// "1.5" against "1.5.0" fails at the fourth character, where '\0' meets '.'.
constexpr bool SameText(const char* a, const char* b)
{
  return *a == *b && (*a == '\0' || SameText(a + 1, b + 1));
}

#ifdef WZDB_SHAPELIB_VERSION
// Checked only when the build defines WZDB_SHAPELIB_VERSION. A defined but empty value passes, as
// does an exact match with WZSHP_WRITTEN_FOR.
static_assert(SameText(WZDB_SHAPELIB_VERSION, "") || SameText(WZDB_SHAPELIB_VERSION, WZSHP_WRITTEN_FOR),
              "c_WzShpLibAccess reads the handles of shapelib " WZSHP_WRITTEN_FOR
              "; check the handle fields used here against the installed version");
#endif

// The handle layouts of shapelib 1.5.0 on LP64 systems.
static_assert(sizeof(void*) != 8 ||
                  (sizeof(SHPInfo) == 240 && offsetof(SHPInfo, nRecords) == 104 &&
                   offsetof(SHPInfo, panRecOffset) == 112 && sizeof(DBFInfo) == 224 &&
                   offsetof(DBFInfo, nRecords) == 88 && offsetof(DBFInfo, pszCurrentRecord) == 152 &&
                   offsetof(DBFInfo, bUpdated) == 180),
              "shapelib's handles are not laid out as in " WZSHP_WRITTEN_FOR);
}  // namespace

const char* c_WzShpLibAccess::GetWrittenForVersion()
{
  return WZSHP_WRITTEN_FOR;
}

bool c_WzShpLibAccess::CheckLayout(SHPHandle shp)
{
  if (!shp)
    return false;
  int records = -1;
  int type = -1;
  // SHPGetInfo reads the count and type through shapelib's own code; comparing them with the
  // fields read directly shows whether the offsets this file uses are right. A file of zero
  // records may have no offset or size arrays.
  SHPGetInfo(shp, &records, &type, nullptr, nullptr);
  return records == shp->nRecords && type == shp->nShapeType && records >= 0 &&
         (records == 0 || (shp->panRecOffset && shp->panRecSize));
}

bool c_WzShpLibAccess::CheckLayout(DBFHandle dbf)
{
  if (!dbf)
    return false;
  return DBFGetRecordCount(dbf) == dbf->nRecords && DBFGetFieldCount(dbf) == dbf->nFields &&
         dbf->nRecordLength >= 1 && dbf->nHeaderLength >= 32;
}

void c_WzShpLibAccess::SetShapeType(SHPHandle shp, int type)
{
  if (shp && shp->nRecords == 0)
    shp->nShapeType = type;
}

size_t c_WzShpLibAccess::ReadRecordStart(SHPHandle shp, int record, unsigned char* bytes,
                                         size_t size)
{
  // ReadRecordStart indexes panRecOffset and panRecSize directly, so a record outside [0,
  // nRecords) answers 0 before any array is touched.
  if (!shp || record < 0 || record >= shp->nRecords || !shp->panRecOffset)
    return 0;
  const SAOffset offset = shp->panRecOffset[record];
  const size_t content = shp->panRecSize ? shp->panRecSize[record] : 0;
  // An offset of 0 marks a record with no place in the file, and content under 4 bytes cannot hold
  // even the shape type.
  if (offset == 0 || content < 4)
    return 0;
  if (shp->sHooks.FSeek(shp->fpSHP, offset, SEEK_SET) != 0)
    return 0;
  // The record header is 8 bytes and is followed by content bytes, so at most 8 + content bytes
  // are asked for. With size 12 and content 20, 12 bytes are read.
  const size_t wanted = size < 8 + content ? size : 8 + content;
  return shp->sHooks.FRead(bytes, 1, wanted, shp->fpSHP) == wanted ? wanted : 0;
}

long long c_WzShpLibAccess::ClampDbfRecordCount(DBFHandle dbf)
{
  if (!dbf)
    return 0;
  // A negative count is raised to 0 first. The seek below moves the file position to the end.
  if (dbf->nRecords < 0)
    dbf->nRecords = 0;
  if (dbf->nRecordLength <= 0 || dbf->sHooks.FSeek(dbf->fp, 0, SEEK_END) != 0)
    return 0;
  const SAOffset size = dbf->sHooks.FTell(dbf->fp);
  const SAOffset header = static_cast<SAOffset>(dbf->nHeaderLength);
  // Only whole records count. With a file of 1000 bytes, a 100-byte header and 300-byte records,
  // holds is 3; a header claiming 5 records is cut to 3 and 2 is returned.
  const SAOffset holds = size > header ? (size - header) / dbf->nRecordLength : 0;
  if (static_cast<SAOffset>(dbf->nRecords) <= holds)
    return 0;
  const long long missing = dbf->nRecords - static_cast<long long>(holds);
  dbf->nRecords = static_cast<int>(holds);
  return missing;
}

bool c_WzShpLibAccess::IsDbfUpdated(DBFHandle dbf)
{
  return dbf && dbf->bUpdated;
}

unsigned long long c_WzShpLibAccess::GetDbfDataEnd(DBFHandle dbf)
{
  if (!dbf)
    return 0;
  // The sum is computed in unsigned long long so that header + count × length cannot overflow int.
  return static_cast<unsigned long long>(dbf->nHeaderLength) +
         static_cast<unsigned long long>(dbf->nRecords) *
             static_cast<unsigned long long>(dbf->nRecordLength);
}

int c_WzShpLibAccess::GetDbfRecordLength(DBFHandle dbf)
{
  return dbf ? dbf->nRecordLength : 0;
}

bool c_WzShpLibAccess::EnsureDbfRecordBuffer(DBFHandle dbf)
{
  if (!dbf)
    return false;
  if (dbf->pszCurrentRecord)
    return true;
  // A buffer is made here only for a handle without fields and with a record length of at least 1
  // (the deletion mark). A handle that has fields but no buffer answers false.
  if (dbf->nFields != 0 || dbf->nRecordLength < 1)
    return false;
  dbf->pszCurrentRecord = static_cast<char*>(std::malloc(dbf->nRecordLength));
  return dbf->pszCurrentRecord != nullptr;
}
