// A growable byte buffer on the C heap: the storage of every string, blob and
// geometry payload. It keeps a used length apart from its capacity, grows to
// exactly the size needed, never shrinks, and keeps its block when emptied, so
// a buffer refilled with values of similar size stops allocating.
//
// Blocks come from malloc/realloc; a block taken with Detach is released by
// its new owner with free. When growing fails the buffer is left without
// memory (capacity 0, used length 0).
#pragma once

#include <wzdb/platform/WzExport.h>

#include <string>

class WZDB_API c_WzMemBuff
{
public:
  // No memory, capacity 0.
  c_WzMemBuff();
  // A block of `size` bytes (128 when size is 0), used length 0.
  explicit c_WzMemBuff(unsigned int size);
  // No memory when `other` is empty; otherwise a block of its capacity holding
  // a copy of its used bytes.
  c_WzMemBuff(const c_WzMemBuff& other);
  // Copies the used bytes, reallocating to the source's capacity when this
  // block is smaller than the source's used length.
  void operator=(const c_WzMemBuff& other);
  ~c_WzMemBuff();

  // Equal used lengths and bytes, both with memory. A buffer without memory
  // equals no buffer.
  bool operator==(const c_WzMemBuff& other) const;

  unsigned int GetDataSize() const { return static_cast<unsigned int>(m_End - m_Data); }
  unsigned int GetCapacity() const { return m_Capacity; }
  // The start of the block (null when there is none); valid until the buffer
  // grows, is assigned, detached or destroyed.
  char* GetData() const { return m_Data; }

  // Used length 0; the block stays.
  void clear() { m_End = m_Data; }
  void ClearData() { m_End = m_Data; }

  // Hands the block to the caller (release it with free) and leaves the buffer
  // without memory.
  char* Detach();

  // Ensures capacity >= used length + extra, keeping the content.
  void MakeRoom(unsigned int extra);
  // Makes the used length `size`, reallocating without keeping the content
  // when the block is smaller; returns the block for the caller to fill.
  char* SetSize(unsigned int size);
  // Appends `length` bytes; nothing for a null pointer or zero length.
  void Append(const void* data, unsigned int length);
  // Replaces the content with `length` bytes; a null pointer or zero length
  // empties the buffer. A length at least the capacity reallocates to exactly
  // that length.
  void Copy(const void* data, unsigned int length);

  // The content becomes the text and one NUL; a null pointer empties the buffer.
  void assign(const char* text);
  void assign(const std::string& text);
  // The content becomes the wide units and one NUL unit (sizeof(wchar_t) bytes
  // each); a null pointer empties the buffer.
  void assign(const wchar_t* text);
  void assign(const std::wstring& text);

private:
  // Replaces the block with a new one of exactly `size` bytes (content not
  // kept) when the capacity is smaller; false when that fails.
  bool EnsureFresh(unsigned int size);
  // Resizes the block to exactly `size` bytes keeping the content; false (and
  // no memory) when that fails.
  bool Reallocate(unsigned int size, unsigned int used);
  void Release();
  void AssignBytes(const void* bytes, size_t size);

  char* m_Data;
  char* m_End;
  unsigned int m_Capacity;
};
