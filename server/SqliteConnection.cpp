// SQLite connections, their statement cache, the pool and transactions.
#include "SqliteConnection.h"

#include "RequestError.h"

namespace WzServe
{
namespace
{
const size_t kMaxCachedStatements = 256;
}

void ThrowSqliteError(sqlite3* db, int rc, const std::string& what)
{
  std::string message = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  const int primary = rc & 0xFF;
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY ||
      rc == SQLITE_CONSTRAINT_ROWID)
    throw c_RequestError(409, what + ": two rows would have the same identity");
  if (primary == SQLITE_CONSTRAINT)
    throw c_RequestError(400, message);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    throw c_RequestError(503, what + ": the store is busy");
  throw c_RequestError(500, message);
}

c_SqliteConnection::c_SqliteConnection(const std::string& path)
{
  int rc = sqlite3_open_v2(path.c_str(), &m_Db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK)
  {
    std::string message = m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(rc);
    sqlite3_close_v2(m_Db);
    m_Db = nullptr;
    throw c_RequestError(503, "cannot open the store: " + message);
  }
  sqlite3_extended_result_codes(m_Db, 1);
  sqlite3_busy_timeout(m_Db, 10000);
  try
  {
    // WAL: readers never wait for the writer; NORMAL: a commit survives
    // the process being killed (only a power loss may lose the last ones).
    // Pages are read through a shared memory map rather than copied into
    // every connection's cache.
    // The store's checkpointer copies the log into the file; SQLite's own
    // checkpoint on commit is only a backstop for a log of 64 MB.
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;"
         "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-8000; PRAGMA temp_store=MEMORY;"
         "PRAGMA wal_autocheckpoint=16384;");
  }
  catch (...)
  {
    sqlite3_close_v2(m_Db);
    throw;
  }
}

c_SqliteConnection::~c_SqliteConnection()
{
  ClearCache();
  sqlite3_close_v2(m_Db);
}

void c_SqliteConnection::Exec(const std::string& sql)
{
  char* error = nullptr;
  int rc = sqlite3_exec(m_Db, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK)
  {
    sqlite3_free(error);
    ThrowSqliteError(m_Db, rc, "store");
  }
}

sqlite3_stmt* c_SqliteConnection::Prepare(const std::string& sql)
{
  auto it = m_Cache.find(sql);
  if (it != m_Cache.end())
    return it->second;
  if (m_Cache.size() >= kMaxCachedStatements)
    ClearCache();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(m_Db, sql.c_str(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK)
  {
    sqlite3_finalize(stmt);
    ThrowSqliteError(m_Db, rc, "store");
  }
  m_Cache.emplace(sql, stmt);
  return stmt;
}

void c_SqliteConnection::ClearCache()
{
  for (auto& entry : m_Cache)
    sqlite3_finalize(entry.second);
  m_Cache.clear();
}

c_SqliteLease::c_SqliteLease(c_SqlitePool& pool, std::unique_ptr<c_SqliteConnection> connection)
    : m_Pool(pool), m_Connection(std::move(connection))
{
}

c_SqliteLease::~c_SqliteLease()
{
  // A connection left inside a transaction (a failure on the way) is not
  // handed out again.
  if (sqlite3_get_autocommit(m_Connection->Handle()))
    m_Pool.Release(std::move(m_Connection));
}

std::unique_ptr<c_SqliteLease> c_SqlitePool::Acquire()
{
  std::unique_ptr<c_SqliteConnection> connection;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Free.empty())
    {
      connection = std::move(m_Free.back());
      m_Free.pop_back();
    }
  }
  if (!connection)
    connection = std::make_unique<c_SqliteConnection>(m_Path);
  return std::make_unique<c_SqliteLease>(*this, std::move(connection));
}

void c_SqlitePool::Release(std::unique_ptr<c_SqliteConnection> connection)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Free.push_back(std::move(connection));
}

void c_SqlitePool::ClearCaches()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (auto& connection : m_Free)
    connection->ClearCache();
}

c_SqliteTransaction::c_SqliteTransaction(c_SqliteConnection& connection, bool write)
    : m_Connection(connection)
{
  m_Connection.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  m_Open = true;
}

c_SqliteTransaction::~c_SqliteTransaction()
{
  if (m_Open)
    sqlite3_exec(m_Connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void c_SqliteTransaction::Commit()
{
  m_Connection.Exec("COMMIT");
  m_Open = false;
}
}  // namespace WzServe
