// A critical section: a lock that its owner may enter again (each Enter needs
// a matching Leave), with an optional spin count and a non-blocking try.
#pragma once

#include "WzExport.h"

#include <mutex>

class WZDB_API c_WzCriticalSection
{
public:
  // spinCount: how many times Enter tries to take a busy lock without blocking
  // before it waits for it.
  explicit c_WzCriticalSection(unsigned int spinCount = 0);
  c_WzCriticalSection(const c_WzCriticalSection&) = delete;
  c_WzCriticalSection& operator=(const c_WzCriticalSection&) = delete;

  // Blocks until the calling thread owns the section; returns at once when it
  // already does (the ownership count grows).
  void Enter();
  // Takes the section when it is free or already owned by the caller and
  // returns true; returns false at once when another thread owns it.
  bool TryEnter();
  // Gives one level of ownership back. REQUIRES: the caller owns the section.
  void Leave();

  unsigned int GetSpinCount() const { return m_SpinCount; }
  void SetSpinCount(unsigned int spinCount) { m_SpinCount = spinCount; }

private:
  std::recursive_mutex m_Mutex;
  unsigned int m_SpinCount;
};

// Enters a critical section for the lifetime of the guard.
class c_WzCriticalSectionGuard
{
public:
  explicit c_WzCriticalSectionGuard(c_WzCriticalSection& cs) : m_Cs(cs) { m_Cs.Enter(); }
  ~c_WzCriticalSectionGuard() { m_Cs.Leave(); }
  c_WzCriticalSectionGuard(const c_WzCriticalSectionGuard&) = delete;
  c_WzCriticalSectionGuard& operator=(const c_WzCriticalSectionGuard&) = delete;

private:
  c_WzCriticalSection& m_Cs;
};
