// Thread identity from the operating system.
#include "WzThread.h"

#include <sys/syscall.h>
#include <unistd.h>

unsigned long WzGetCurrentThreadId()
{
  static thread_local unsigned long id = static_cast<unsigned long>(::syscall(SYS_gettid));
  return id;
}
