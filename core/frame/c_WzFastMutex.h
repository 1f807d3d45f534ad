// Lock utilities for applications (no code of the library takes them).
// c_WzFastMutex: a critical section with spin count 4000, re-entrant for the
// owning thread.
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/platform/c_WzCriticalSection.h>

class WZDB_API c_WzFastMutex
{
public:
  c_WzFastMutex() : m_Cs(4000) {}
  c_WzFastMutex(const c_WzFastMutex&) = delete;
  c_WzFastMutex& operator=(const c_WzFastMutex&) = delete;

  void lock() { m_Cs.Enter(); }
  // True when acquired without waiting.
  bool tryLock() { return m_Cs.TryEnter(); }
  void unlock() { m_Cs.Leave(); }

private:
  c_WzCriticalSection m_Cs;
};

// Locks in its constructor, unlocks in its destructor.
class c_WzFastMutexScopedLock
{
public:
  explicit c_WzFastMutexScopedLock(c_WzFastMutex& mutex) : m_Mutex(mutex) { m_Mutex.lock(); }
  ~c_WzFastMutexScopedLock() { m_Mutex.unlock(); }
  c_WzFastMutexScopedLock(const c_WzFastMutexScopedLock&) = delete;
  c_WzFastMutexScopedLock& operator=(const c_WzFastMutexScopedLock&) = delete;

private:
  c_WzFastMutex& m_Mutex;
};
