// c_WzShpFileIo: shapelib file hooks for reading file sets opened read-only,
// with a window of the file kept in memory so that the seek-and-read of each
// record is a copy in most cases. Writable access goes to C streams with a
// large buffer that skip seeks to where they already are, so that appended
// records are written in blocks.
//
// Also here: shapelib's messages, which go to the collector of the calling
// thread (see c_MessageScope) instead of the standard error stream; numbers
// read by shapelib independent of the locale; side files found whatever the
// letter case of their names; and files held in memory (see c_MemoryFile).
#pragma once

#include <shapefil.h>

#include <string>

class c_WzShpFileIo
{
public:
  c_WzShpFileIo() = delete;

  // While it lives, shapelib's messages on this thread are appended to
  // `target` (one line each); without a scope they are dropped. Scopes nest:
  // the innermost one collects.
  class c_MessageScope
  {
  public:
    explicit c_MessageScope(std::string& target);
    ~c_MessageScope();
    c_MessageScope(const c_MessageScope&) = delete;
    c_MessageScope& operator=(const c_MessageScope&) = delete;

  private:
    std::string* m_Previous;
  };

  // While it lives, an open of exactly `path` on this thread gets a file
  // held in memory with `bytes` instead of the file system's. Writes go to
  // the memory; when `persistPath` is not empty and the file was written,
  // closing it writes its bytes to that path. One such file per thread.
  class c_MemoryFile
  {
  public:
    c_MemoryFile(const std::string& path, std::string bytes, const std::string& persistPath);
    ~c_MemoryFile();
    c_MemoryFile(const c_MemoryFile&) = delete;
    c_MemoryFile& operator=(const c_MemoryFile&) = delete;
  };

  // `path` when it exists; otherwise the path of a file in the same folder
  // whose name equals the name of `path` ignoring letter case (the first in
  // name order), or `path` itself when there is none.
  static std::string FindCaseInsensitive(const std::string& path);

  // Fills `hooks`: shapelib's defaults, with FOpen, FRead, FWrite, FSeek,
  // FTell, FFlush and FClose replaced. Files opened with an access that
  // writes ("+", "w" or "a") use the C library's streams (seeks to the
  // current position skipped, the seek between writing and reading made
  // when the direction changes); files opened for reading only use the windowed reader, which never
  // reads past the file's end (short reads answer fewer items). Opens for
  // reading find a file whose name differs only in letter case. Error goes
  // to the message scope, Atof reads numbers in the C locale's form.
  static void SetupHooks(SAHooks& hooks);
};
