// c_WzShpLibAccess: the one place that reads or changes the fields of
// shapelib's SHPHandle and DBFHandle rather than going through its calls.
// Written for shapelib 1.5.0 (the version Debian 12 ships): the build stops
// on another version or another layout of the handles, and every handle is
// checked once at run time against what shapelib's own calls report.
#pragma once

#include <shapefil.h>

#include <string>

class c_WzShpLibAccess
{
public:
  c_WzShpLibAccess() = delete;

  // The shapelib version this file was written for.
  static const char* GetWrittenForVersion();

  // Whether the handle's fields agree with shapelib's calls (record counts,
  // shape type, field count); false means the library in use lays its
  // handles out differently and the handle must not be used here.
  static bool CheckLayout(SHPHandle shp);
  static bool CheckLayout(DBFHandle dbf);

  // Makes the file type of a shape file that holds no record yet another
  // one (a point file becomes a multipoint file).
  static void SetShapeType(SHPHandle shp, int type);

  // The first bytes of a record of the shape file (its 8-byte header, the
  // shape type and what follows), at most `size`; the count read, 0 when the
  // record is out of range or cannot be read.
  static size_t ReadRecordStart(SHPHandle shp, int record, unsigned char* bytes, size_t size);

  // A DBF header may claim more records than its file holds (a truncated
  // file): the count is cut to the whole records present. Returns how many
  // announced records are missing (0 when the file is whole).
  static long long ClampDbfRecordCount(DBFHandle dbf);
  // Whether records were written through the handle.
  static bool IsDbfUpdated(DBFHandle dbf);
  // The file offset just after the last record.
  static unsigned long long GetDbfDataEnd(DBFHandle dbf);
  // The length of one record in bytes, deletion mark included.
  static int GetDbfRecordLength(DBFHandle dbf);
  // shapelib makes its record buffer when the first field is added; a DBF
  // without fields (a table of geometries only) needs one to append
  // records. False when it cannot be made.
  static bool EnsureDbfRecordBuffer(DBFHandle dbf);
};
