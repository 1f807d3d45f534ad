// Windowed read-only file access for shapelib.
#include "c_WzShpFileIo.h"

#include "c_WzShpDbfValue.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <vector>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Both kinds of file start with this tag, so that every hook knows which
// one it was given.
enum e_Kind : int
{
  e_Stream = 0x57535452,  // a FILE* opened for writing
  e_Window = 0x57575744,  // a file read through a window
  e_Memory = 0x574D454D   // a file held in memory
};

// A file held in memory (a rebuilt record index, for instance).
struct s_Memory
{
  e_Kind m_Kind = e_Memory;
  std::string m_Data;
  size_t m_Pos = 0;
  std::string m_PersistPath;
  bool m_Written = false;
};

// The memory file waiting to be opened on this thread.
struct s_MemoryRegistration
{
  std::string m_Path;
  std::string m_Bytes;
  std::string m_PersistPath;
};

// Per thread: where shapelib's messages go, and the memory file to hand out.
thread_local std::string* t_Messages = nullptr;
thread_local s_MemoryRegistration* t_MemoryFile = nullptr;

void CollectMessage(const char* message)
{
  if (!t_Messages || !message)
    return;
  if (!t_Messages->empty())
    t_Messages->push_back('\n');
  t_Messages->append(message);
}

const size_t kWindow = 64 * 1024;

// A C stream whose position is followed here, so that a seek to where the
// stream already is costs nothing: appending a record after a record then
// stays in the stream's buffer. The seek the C library needs between a
// write and a read is made when the direction changes.
struct s_Stream
{
  enum e_Op
  {
    e_None,
    e_Read,
    e_Write
  };
  e_Kind m_Kind = e_Stream;
  FILE* m_File = nullptr;
  bool m_PosKnown = false;
  long m_Pos = 0;
  e_Op m_LastOp = e_None;

  bool RealSeek(long offset, int whence)
  {
    m_LastOp = e_None;
    if (std::fseek(m_File, offset, whence) != 0)
    {
      m_PosKnown = false;
      return false;
    }
    m_Pos = std::ftell(m_File);
    m_PosKnown = m_Pos >= 0;
    return true;
  }
  // Before a read after a write, or a write after a read.
  bool Turn(e_Op next)
  {
    if (m_LastOp != e_None && m_LastOp != next)
    {
      const long pos = m_PosKnown ? m_Pos : std::ftell(m_File);
      if (pos < 0 || !RealSeek(pos, SEEK_SET))
        return false;
    }
    m_LastOp = next;
    return true;
  }
};
const size_t kStreamBuffer = 64 * 1024;

struct s_Window
{
  e_Kind m_Kind = e_Window;
  int m_Fd = -1;
  unsigned long long m_Size = 0;  // the file's size when opened
  unsigned long long m_Pos = 0;
  unsigned long long m_Start = 0;  // file offset of m_Data[0]
  size_t m_Length = 0;             // bytes held in m_Data
  char m_Data[kWindow];
};

e_Kind KindOf(SAFile file)
{
  e_Kind kind;
  std::memcpy(&kind, file, sizeof(kind));
  return kind;
}

SAFile OpenMemory(const s_MemoryRegistration& registration)
{
  auto* m = new (std::nothrow) s_Memory;
  if (!m)
    return nullptr;
  m->m_Data = registration.m_Bytes;
  m->m_PersistPath = registration.m_PersistPath;
  return reinterpret_cast<SAFile>(m);
}

SAFile Open(const char* name, const char* access)
{
  if (t_MemoryFile && t_MemoryFile->m_Path == name)
    return OpenMemory(*t_MemoryFile);
  const bool creates = std::strpbrk(access, "wa") != nullptr;
  // Side files are found whatever the letter case of their names.
  const std::string found = creates ? std::string(name) : c_WzShpFileIo::FindCaseInsensitive(name);
  name = found.c_str();
  const bool writes = std::strpbrk(access, "+wa") != nullptr;
  if (writes)
  {
    FILE* f = std::fopen(name, access);
    if (!f)
      return nullptr;
    auto* s = new (std::nothrow) s_Stream;
    if (!s)
    {
      std::fclose(f);
      return nullptr;
    }
    s->m_File = f;
    std::setvbuf(f, nullptr, _IOFBF, kStreamBuffer);
    s->m_PosKnown = true;  // at the start (appending streams are not used)
    return reinterpret_cast<SAFile>(s);
  }
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  struct stat st;
  auto* w = (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ? new (std::nothrow) s_Window
                                                            : nullptr;
  if (!w)
  {
    ::close(fd);
    return nullptr;
  }
  w->m_Fd = fd;
  w->m_Size = static_cast<unsigned long long>(st.st_size);
  return reinterpret_cast<SAFile>(w);
}

// Copies up to `n` bytes at the current position into `out`; returns the
// count copied (less at the end of the file or on a read error).
size_t ReadBytes(s_Window* w, char* out, size_t n)
{
  size_t done = 0;
  while (done < n && w->m_Pos < w->m_Size)
  {
    if (w->m_Pos >= w->m_Start && w->m_Pos < w->m_Start + w->m_Length)
    {
      const size_t at = static_cast<size_t>(w->m_Pos - w->m_Start);
      const size_t take = std::min(n - done, w->m_Length - at);
      std::memcpy(out + done, w->m_Data + at, take);
      done += take;
      w->m_Pos += take;
      continue;
    }
    const size_t left = n - done;
    if (left >= kWindow)
    {
      // Large reads go straight to the caller's memory.
      const ssize_t got = ::pread(w->m_Fd, out + done, left, static_cast<off_t>(w->m_Pos));
      if (got <= 0)
        break;
      done += static_cast<size_t>(got);
      w->m_Pos += static_cast<unsigned long long>(got);
      continue;
    }
    const ssize_t got = ::pread(w->m_Fd, w->m_Data, kWindow, static_cast<off_t>(w->m_Pos));
    if (got <= 0)
      break;
    w->m_Start = w->m_Pos;
    w->m_Length = static_cast<size_t>(got);
  }
  return done;
}

SAOffset Read(void* p, SAOffset size, SAOffset count, SAFile file)
{
  if (KindOf(file) == e_Memory)
  {
    auto* m = reinterpret_cast<s_Memory*>(file);
    if (size == 0 || count == 0 || m->m_Pos >= m->m_Data.size())
      return 0;
    const size_t items = std::min<size_t>(count, (m->m_Data.size() - m->m_Pos) / size);
    std::memcpy(p, m->m_Data.data() + m->m_Pos, items * size);
    m->m_Pos += items * size;
    return items;
  }
  if (KindOf(file) == e_Stream)
  {
    auto* s = reinterpret_cast<s_Stream*>(file);
    if (size == 0 || count == 0)
      return 0;
    if (!s->Turn(s_Stream::e_Read))
      return 0;
    const size_t got = std::fread(p, size, count, s->m_File);
    if (got == count)
      s->m_Pos += static_cast<long>(size * count);
    else
      s->m_PosKnown = false;
    return got;
  }
  if (size == 0 || count == 0)
    return 0;
  if (count > std::numeric_limits<size_t>::max() / size)
    count = std::numeric_limits<size_t>::max() / size;
  auto* w = reinterpret_cast<s_Window*>(file);
  const size_t bytes = ReadBytes(w, static_cast<char*>(p), static_cast<size_t>(size * count));
  // Whole items only, as fread answers; the position stays after the bytes.
  return bytes / size;
}

SAOffset Write(void* p, SAOffset size, SAOffset count, SAFile file)
{
  if (KindOf(file) == e_Memory)
  {
    auto* m = reinterpret_cast<s_Memory*>(file);
    if (size == 0 || count == 0 || count > (1u << 30) / size)
      return 0;
    const size_t bytes = size * count;
    if (m->m_Data.size() < m->m_Pos + bytes)
      m->m_Data.resize(m->m_Pos + bytes);
    std::memcpy(&m->m_Data[m->m_Pos], p, bytes);
    m->m_Pos += bytes;
    m->m_Written = true;
    return count;
  }
  if (KindOf(file) == e_Stream)
  {
    auto* s = reinterpret_cast<s_Stream*>(file);
    if (size == 0 || count == 0)
      return 0;  // shapelib writes nothing from a null buffer at times
    if (!s->Turn(s_Stream::e_Write))
      return 0;
    const size_t put = std::fwrite(p, size, count, s->m_File);
    if (put == count)
      s->m_Pos += static_cast<long>(size * count);
    else
      s->m_PosKnown = false;
    return put;
  }
  return 0;  // opened for reading only
}

SAOffset Seek(SAFile file, SAOffset offset, int whence)
{
  if (KindOf(file) == e_Memory)
  {
    auto* m = reinterpret_cast<s_Memory*>(file);
    const long long delta = static_cast<long long>(offset);
    const long long base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<long long>(m->m_Pos)
                           : whence == SEEK_END ? static_cast<long long>(m->m_Data.size())
                                                : -1;
    if (base < 0 || base + delta < 0 || base + delta > (1ll << 32))
      return static_cast<SAOffset>(-1);
    m->m_Pos = static_cast<size_t>(base + delta);
    return 0;
  }
  if (KindOf(file) == e_Stream)
  {
    auto* s = reinterpret_cast<s_Stream*>(file);
    if (whence == SEEK_SET && s->m_PosKnown && static_cast<long>(offset) == s->m_Pos)
      return 0;  // already there
    return s->RealSeek(static_cast<long>(offset), whence) ? 0 : static_cast<SAOffset>(-1);
  }
  auto* w = reinterpret_cast<s_Window*>(file);
  // Offsets come as unsigned numbers; relative ones may stand for negative
  // values.
  const long long delta = static_cast<long long>(offset);
  long long target;
  switch (whence)
  {
    case SEEK_SET:
      target = delta;
      break;
    case SEEK_CUR:
      target = static_cast<long long>(w->m_Pos) + delta;
      break;
    case SEEK_END:
      target = static_cast<long long>(w->m_Size) + delta;
      break;
    default:
      return static_cast<SAOffset>(-1);
  }
  if (target < 0)
    return static_cast<SAOffset>(-1);
  w->m_Pos = static_cast<unsigned long long>(target);
  return 0;
}

SAOffset Tell(SAFile file)
{
  if (KindOf(file) == e_Memory)
    return static_cast<SAOffset>(reinterpret_cast<s_Memory*>(file)->m_Pos);
  if (KindOf(file) == e_Stream)
  {
    auto* s = reinterpret_cast<s_Stream*>(file);
    return static_cast<SAOffset>(s->m_PosKnown ? s->m_Pos : std::ftell(s->m_File));
  }
  return static_cast<SAOffset>(reinterpret_cast<s_Window*>(file)->m_Pos);
}

int Flush(SAFile file)
{
  if (KindOf(file) == e_Memory)
    return 0;
  if (KindOf(file) == e_Stream)
    return std::fflush(reinterpret_cast<s_Stream*>(file)->m_File);
  return 0;
}

int Close(SAFile file)
{
  if (KindOf(file) == e_Memory)
  {
    auto* m = reinterpret_cast<s_Memory*>(file);
    int result = 0;
    if (m->m_Written && !m->m_PersistPath.empty())
    {
      FILE* f = std::fopen(m->m_PersistPath.c_str(), "wb");
      result = f && std::fwrite(m->m_Data.data(), 1, m->m_Data.size(), f) == m->m_Data.size()
                   ? 0
                   : EOF;
      if (f && std::fclose(f) != 0)
        result = EOF;
    }
    delete m;
    return result;
  }
  if (KindOf(file) == e_Stream)
  {
    auto* s = reinterpret_cast<s_Stream*>(file);
    const int result = std::fclose(s->m_File);
    delete s;
    return result;
  }
  auto* w = reinterpret_cast<s_Window*>(file);
  const int result = ::close(w->m_Fd);
  delete w;
  return result;
}
}  // namespace

void c_WzShpFileIo::SetupHooks(SAHooks& hooks)
{
  SASetupDefaultHooks(&hooks);
  hooks.FOpen = Open;
  hooks.FRead = Read;
  hooks.FWrite = Write;
  hooks.FSeek = Seek;
  hooks.FTell = Tell;
  hooks.FFlush = Flush;
  hooks.FClose = Close;
  hooks.Error = CollectMessage;
  hooks.Atof = c_WzShpDbfValue::ReadNumberPrefix;
}

c_WzShpFileIo::c_MessageScope::c_MessageScope(std::string& target) : m_Previous(t_Messages)
{
  t_Messages = &target;
}

c_WzShpFileIo::c_MessageScope::~c_MessageScope()
{
  t_Messages = m_Previous;
}

c_WzShpFileIo::c_MemoryFile::c_MemoryFile(const std::string& path, std::string bytes,
                                          const std::string& persistPath)
{
  delete t_MemoryFile;
  t_MemoryFile = new s_MemoryRegistration{path, std::move(bytes), persistPath};
}

c_WzShpFileIo::c_MemoryFile::~c_MemoryFile()
{
  delete t_MemoryFile;
  t_MemoryFile = nullptr;
}

std::string c_WzShpFileIo::FindCaseInsensitive(const std::string& path)
{
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) == 0)
    return path;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return path;
  std::vector<std::string> matches;
  while (dirent* e = ::readdir(dir))
    if (strcasecmp(e->d_name, name.c_str()) == 0)
      matches.push_back(e->d_name);
  ::closedir(dir);
  if (matches.empty())
    return path;
  std::sort(matches.begin(), matches.end());
  return (slash == std::string::npos ? std::string() : folder) + matches.front();
}
