// Critical section on a recursive mutex with a spinning first phase.
#include "c_WzCriticalSection.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WZ_CPU_RELAX() _mm_pause()
#else
#define WZ_CPU_RELAX() ((void)0)
#endif

c_WzCriticalSection::c_WzCriticalSection(unsigned int spinCount) : m_SpinCount(spinCount)
{
}

void c_WzCriticalSection::Enter()
{
  // On a recursive mutex, try_lock also succeeds when the caller already owns it, so re-entry
  // returns on the first try. A spin count of 0 goes straight to the blocking lock.
  for (unsigned int i = 0; i < m_SpinCount; ++i)
  {
    if (m_Mutex.try_lock())
      return;
    WZ_CPU_RELAX();
  }
  m_Mutex.lock();
}

bool c_WzCriticalSection::TryEnter()
{
  return m_Mutex.try_lock();
}

void c_WzCriticalSection::Leave()
{
  m_Mutex.unlock();
}
