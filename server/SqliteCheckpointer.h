// c_SqliteCheckpointer copies committed pages from the write-ahead log into
// the database file on a thread of its own, so that no write request waits
// for that copy (and its file syncs) while it holds the store's write lock.
// Checkpoints are passive: they never wait for readers or writers. The
// connections keep SQLite's own checkpoint at a large log size as a
// backstop.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace WzServe
{
class c_SqliteConnection;

class c_SqliteCheckpointer
{
public:
  // Opens its own connection to the database file and starts the thread.
  explicit c_SqliteCheckpointer(const std::string& path);
  // Stops the thread after a last checkpoint.
  ~c_SqliteCheckpointer();
  c_SqliteCheckpointer(const c_SqliteCheckpointer&) = delete;
  c_SqliteCheckpointer& operator=(const c_SqliteCheckpointer&) = delete;

  // A write was committed: a checkpoint follows soon.
  void Notify();

private:
  void Run();

  std::unique_ptr<c_SqliteConnection> m_Connection;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  bool m_Pending = false;
  bool m_Stop = false;
  std::thread m_Thread;
};
}  // namespace WzServe
