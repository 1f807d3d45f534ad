// Per-thread GEOS contexts, released at thread exit and at library unload.
#include "internal/WzGeosContext.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace
{
// GEOS reports notices and errors through this; the library writes no log,
// so the text is formatted (bounded) and dropped.
void DiscardGeosMessage(const char* format, ...)
{
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] == '\n')
    buffer[n - 1] = '\0';
}

// The live contexts. Never destroyed, so that threads ending during process
// exit still find it.
struct c_ContextSet
{
  std::mutex lock;
  std::set<GEOSContextHandle_t> live;
};

// Bumped by WzGeosReleaseAllContexts: a thread's context made in an earlier
// generation has been finished.
std::atomic<unsigned> g_Generation{0};

c_ContextSet& Contexts()
{
  static c_ContextSet* contexts = new c_ContextSet;
  return *contexts;
}

// Finishes a thread's context unless the unload already did (then its
// generation is past, and its address may belong to a newer context).
void Finish(GEOSContextHandle_t context, unsigned generation)
{
  c_ContextSet& contexts = Contexts();
  std::lock_guard<std::mutex> guard(contexts.lock);
  if (generation == g_Generation.load(std::memory_order_relaxed) && contexts.live.erase(context))
    GEOS_finish_r(context);
}

// The calling thread's context; released when the thread ends.
struct c_ThreadContext
{
  GEOSContextHandle_t context = nullptr;
  unsigned generation = 0;

  ~c_ThreadContext()
  {
    if (context)
      Finish(context, generation);
  }
};

thread_local c_ThreadContext t_Context;
}  // namespace

GEOSContextHandle_t WzGeosContext()
{
  c_ThreadContext& mine = t_Context;
  unsigned generation = g_Generation.load(std::memory_order_acquire);
  if (mine.context && mine.generation == generation)
    return mine.context;
  GEOSContextHandle_t context = GEOS_init_r();
  if (!context)
    return nullptr;
  GEOSContext_setNoticeHandler_r(context, DiscardGeosMessage);
  GEOSContext_setErrorHandler_r(context, DiscardGeosMessage);
  c_ContextSet& contexts = Contexts();
  std::lock_guard<std::mutex> guard(contexts.lock);
  contexts.live.insert(context);
  mine.context = context;
  mine.generation = g_Generation.load(std::memory_order_relaxed);
  return context;
}

void WzGeosReleaseAllContexts()
{
  c_ContextSet& contexts = Contexts();
  std::lock_guard<std::mutex> guard(contexts.lock);
  g_Generation.fetch_add(1, std::memory_order_acq_rel);
  for (GEOSContextHandle_t context : contexts.live)
    GEOS_finish_r(context);
  contexts.live.clear();
}

int WzGeosLiveContextCount()
{
  c_ContextSet& contexts = Contexts();
  std::lock_guard<std::mutex> guard(contexts.lock);
  return static_cast<int>(contexts.live.size());
}
