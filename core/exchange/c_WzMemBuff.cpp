// Exact-growth C-heap buffer.
#include "c_WzMemBuff.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

c_WzMemBuff::c_WzMemBuff() : m_Data(nullptr), m_End(nullptr), m_Capacity(0)
{
}

// A size of 0 asks for 128 bytes. If malloc fails, the buffer stays empty with capacity 0.
c_WzMemBuff::c_WzMemBuff(unsigned int size) : m_Data(nullptr), m_End(nullptr), m_Capacity(0)
{
  if (size == 0)
    size = 128;
  m_Data = static_cast<char*>(std::malloc(size));
  if (m_Data)
    m_Capacity = size;
  m_End = m_Data;
}

c_WzMemBuff::c_WzMemBuff(const c_WzMemBuff& other)
    : m_Data(nullptr), m_End(nullptr), m_Capacity(0)
{
  // An empty source gives an empty buffer with no block, whatever the source's capacity.
  unsigned int used = other.GetDataSize();
  if (used == 0)
    return;
  // The source's whole capacity is copied, not just its used bytes.
  m_Data = static_cast<char*>(std::malloc(other.m_Capacity));
  if (!m_Data)
    return;
  m_Capacity = other.m_Capacity;
  std::memcpy(m_Data, other.m_Data, used);
  m_End = m_Data + used;
}

void c_WzMemBuff::operator=(const c_WzMemBuff& other)
{
  if (this == &other)
    return;
  unsigned int used = other.GetDataSize();
  // The buffer grows only when too small; on failure Reallocate has already emptied it.
  if (m_Capacity < used && !Reallocate(other.m_Capacity, 0))
    return;
  if (used)
    std::memcpy(m_Data, other.m_Data, used);
  m_End = m_Data + used;
}

c_WzMemBuff::~c_WzMemBuff()
{
  std::free(m_Data);
}

bool c_WzMemBuff::operator==(const c_WzMemBuff& other) const
{
  // A buffer without a block equals nothing, not even another empty buffer.
  if (!m_Data || !other.m_Data)
    return false;
  unsigned int used = GetDataSize();
  return used == other.GetDataSize() && std::memcmp(m_Data, other.m_Data, used) == 0;
}

// The caller takes the block and must free it with free().
char* c_WzMemBuff::Detach()
{
  char* block = m_Data;
  m_Data = m_End = nullptr;
  m_Capacity = 0;
  return block;
}

void c_WzMemBuff::Release()
{
  std::free(m_Data);
  m_Data = m_End = nullptr;
  m_Capacity = 0;
}

bool c_WzMemBuff::Reallocate(unsigned int size, unsigned int used)
{
  // A size of 0 is asked as 1 byte so that realloc returns a real block. When realloc fails, the
  // old block is still there, and Release frees it.
  char* block = static_cast<char*>(std::realloc(m_Data, size ? size : 1));
  if (!block)
  {
    Release();
    return false;
  }
  m_Data = block;
  m_End = m_Data + used;
  m_Capacity = size;
  return true;
}

bool c_WzMemBuff::EnsureFresh(unsigned int size)
{
  // Unlike Reallocate, the old contents are discarded.
  if (m_Capacity >= size)
    return true;
  std::free(m_Data);
  m_Data = static_cast<char*>(std::malloc(size ? size : 1));
  m_End = m_Data;
  m_Capacity = m_Data ? size : 0;
  return m_Data != nullptr;
}

void c_WzMemBuff::MakeRoom(unsigned int extra)
{
  unsigned int used = GetDataSize();
  // Example: with 10 bytes used, extra UINT_MAX - 5 would wrap, so the buffer is released.
  if (extra > UINT_MAX - used)
  {
    Release();  // a size beyond 4 GiB cannot be held: growing fails
    return;
  }
  unsigned int needed = used + extra;
  if (m_Capacity < needed)
    Reallocate(needed, used);
}

char* c_WzMemBuff::SetSize(unsigned int size)
{
  if (!EnsureFresh(size))
    return nullptr;
  // The returned bytes are not initialised; the caller fills them.
  m_End = m_Data + size;
  return m_Data;
}

void c_WzMemBuff::Append(const void* data, unsigned int length)
{
  if (!data || length == 0)
    return;
  MakeRoom(length);
  // Growth may have failed, leaving no block or too little room.
  if (!m_Data || m_Capacity - GetDataSize() < length)
    return;
  std::memcpy(m_End, data, length);
  m_End += length;
}

void c_WzMemBuff::Copy(const void* data, unsigned int length)
{
  if (!data || length == 0)
  {
    m_End = m_Data;
    return;
  }
  // A length equal to the capacity also reallocates.
  if (length >= m_Capacity && !Reallocate(length, 0))
    return;
  std::memcpy(m_Data, data, length);
  m_End = m_Data + length;
}

void c_WzMemBuff::AssignBytes(const void* bytes, size_t size)
{
  if (size > UINT_MAX || !EnsureFresh(static_cast<unsigned int>(size)))
  {
    if (size > UINT_MAX)
      Release();
    return;
  }
  std::memcpy(m_Data, bytes, size);
  m_End = m_Data + size;
}

void c_WzMemBuff::assign(const char* text)
{
  if (!text)
  {
    m_End = m_Data;
    return;
  }
  // The terminating NUL is stored: "ab" takes 3 bytes, and L"ab" takes 3 * sizeof(wchar_t).
  AssignBytes(text, std::strlen(text) + 1);
}

void c_WzMemBuff::assign(const std::string& text)
{
  AssignBytes(text.c_str(), text.size() + 1);
}

void c_WzMemBuff::assign(const wchar_t* text)
{
  if (!text)
  {
    m_End = m_Data;
    return;
  }
  AssignBytes(text, (std::wcslen(text) + 1) * sizeof(wchar_t));
}

void c_WzMemBuff::assign(const std::wstring& text)
{
  AssignBytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}
