// c_WzShpFileIo: shapelib file hooks for reading file sets opened read-only,
// with a window of the file kept in memory so that the seek-and-read of each
// record is a copy in most cases. Writable access goes to C streams with a
// large buffer that skip seeks to where they already are, so that appended
// records are written in blocks.
#pragma once

#include <shapefil.h>

class c_WzShpFileIo
{
public:
  c_WzShpFileIo() = delete;

  // Fills `hooks`: shapelib's defaults, with FOpen, FRead, FWrite, FSeek,
  // FTell, FFlush and FClose replaced. Files opened with an access that
  // writes ("+", "w" or "a") use the C library's streams (seeks to the
  // current position skipped, the seek between writing and reading made
  // when the direction changes); files opened for reading only use the windowed reader, which never
  // reads past the file's end (short reads answer fewer items).
  static void SetupHooks(SAHooks& hooks);
};
