// A lock utility for applications with a reader-writer interface over one
// critical section: readers take it exclusively too (they do not share), and
// the owning thread may take it again.
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/platform/c_WzCriticalSection.h>

class WZDB_API c_WzRWlock
{
public:
  c_WzRWlock() : m_Cs(0) {}
  c_WzRWlock(const c_WzRWlock&) = delete;
  c_WzRWlock& operator=(const c_WzRWlock&) = delete;

  void readLock() { m_Cs.Enter(); }
  void writeLock() { m_Cs.Enter(); }
  // True when acquired without waiting.
  bool tryReadLock() { return m_Cs.TryEnter(); }
  bool tryWriteLock() { return m_Cs.TryEnter(); }
  void unlockRead() { m_Cs.Leave(); }
  void unlockWrite() { m_Cs.Leave(); }

private:
  c_WzCriticalSection m_Cs;
};

// Take the lock for reading / writing for the guard's lifetime.
class c_WzRWlockScopedRead
{
public:
  explicit c_WzRWlockScopedRead(c_WzRWlock& lock) : m_Lock(lock) { m_Lock.readLock(); }
  ~c_WzRWlockScopedRead() { m_Lock.unlockRead(); }
  c_WzRWlockScopedRead(const c_WzRWlockScopedRead&) = delete;
  c_WzRWlockScopedRead& operator=(const c_WzRWlockScopedRead&) = delete;

private:
  c_WzRWlock& m_Lock;
};

class c_WzRWlockScopedWrite
{
public:
  explicit c_WzRWlockScopedWrite(c_WzRWlock& lock) : m_Lock(lock) { m_Lock.writeLock(); }
  ~c_WzRWlockScopedWrite() { m_Lock.unlockWrite(); }
  c_WzRWlockScopedWrite(const c_WzRWlockScopedWrite&) = delete;
  c_WzRWlockScopedWrite& operator=(const c_WzRWlockScopedWrite&) = delete;

private:
  c_WzRWlock& m_Lock;
};
