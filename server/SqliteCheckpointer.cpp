/*
 * Runs passive checkpoints on a background thread over a connection of its own. Notify sets a
 * pending flag under the mutex and wakes the thread; the thread waits 100 ms more so nearby
 * commits share one pass, clears the flag, and checkpoints without the lock. The destructor sets
 * the stop flag and joins, and the loop makes one last checkpoint before it returns.
 */
#include "SqliteCheckpointer.h"

#include "SqliteConnection.h"

#include <chrono>

namespace WzServe
{
namespace
{
// Commits that come close together share one checkpoint.
const auto kGather = std::chrono::milliseconds(100);
}

// m_Thread is the last member, so Run starts only after the connection, mutex and flags exist.
c_SqliteCheckpointer::c_SqliteCheckpointer(const std::string& path)
    : m_Connection(std::make_unique<c_SqliteConnection>(path)), m_Thread([this] { Run(); })
{
}

c_SqliteCheckpointer::~c_SqliteCheckpointer()
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_one();
  m_Thread.join();
}

void c_SqliteCheckpointer::Notify()
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // While a checkpoint is pending, further commits are absorbed by it and wake no one.
    if (m_Pending)
      return;
    m_Pending = true;
  }
  m_Wake.notify_one();
}

void c_SqliteCheckpointer::Run()
{
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;)
  {
    m_Wake.wait(lock, [this] { return m_Pending || m_Stop; });
    // This wait ends early only for a stop; further notifications just join this round.
    if (!m_Stop)
      m_Wake.wait_for(lock, kGather, [this] { return m_Stop; });
    const bool stop = m_Stop;
    m_Pending = false;
    // The lock is released during the checkpoint so Notify never blocks on it; a commit meanwhile
    // sets m_Pending again and causes another round.
    lock.unlock();
    int logFrames = 0, copied = 0;
    sqlite3_wal_checkpoint_v2(m_Connection->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                              &logFrames, &copied);
    lock.lock();
    // `stop` was read before the checkpoint, so even the stopping pass checkpoints first.
    if (stop)
      return;
  }
}
}  // namespace WzServe
