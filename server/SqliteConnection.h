// The SQLite side of the store: one database connection with its cache of
// prepared statements, a pool that hands connections to request threads,
// and a transaction scope. Used only by c_SqliteStore.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace WzServe
{
// Throws c_RequestError for a failed SQLite call: 409 for a unique or
// primary-key conflict, 400 for another constraint, 503 when the database is
// busy or locked, 500 otherwise. `what` says what was being done.
[[noreturn]] void ThrowSqliteError(sqlite3* db, int rc, const std::string& what);

class c_SqliteConnection
{
public:
  // Opens (creating) the database file in WAL mode; throws 503 on failure.
  explicit c_SqliteConnection(const std::string& path);
  ~c_SqliteConnection();
  c_SqliteConnection(const c_SqliteConnection&) = delete;
  c_SqliteConnection& operator=(const c_SqliteConnection&) = delete;

  sqlite3* Handle() const { return m_Db; }
  // Runs statements without results; throws on failure.
  void Exec(const std::string& sql);
  // A prepared statement for `sql`, from the cache (reset, bindings
  // cleared) or newly prepared. It belongs to the connection; the caller
  // resets it when done (c_SqliteStep does).
  sqlite3_stmt* Prepare(const std::string& sql);
  // Forgets every cached statement (after the schema changed).
  void ClearCache();

private:
  sqlite3* m_Db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> m_Cache;
};

// Resets a cached statement when the scope ends.
class c_SqliteStatementScope
{
public:
  explicit c_SqliteStatementScope(sqlite3_stmt* stmt) : m_Stmt(stmt) {}
  ~c_SqliteStatementScope()
  {
    sqlite3_reset(m_Stmt);
    sqlite3_clear_bindings(m_Stmt);
  }
  sqlite3_stmt* operator*() const { return m_Stmt; }

private:
  sqlite3_stmt* m_Stmt;
};

class c_SqlitePool;

// A connection borrowed from the pool; goes back when destroyed.
class c_SqliteLease
{
public:
  c_SqliteLease(c_SqlitePool& pool, std::unique_ptr<c_SqliteConnection> connection);
  ~c_SqliteLease();
  c_SqliteLease(const c_SqliteLease&) = delete;
  c_SqliteLease& operator=(const c_SqliteLease&) = delete;
  c_SqliteConnection* operator->() const { return m_Connection.get(); }
  c_SqliteConnection& operator*() const { return *m_Connection; }

private:
  c_SqlitePool& m_Pool;
  std::unique_ptr<c_SqliteConnection> m_Connection;
};

// Connections to one database file, opened when needed and kept for reuse.
class c_SqlitePool
{
public:
  explicit c_SqlitePool(const std::string& path) : m_Path(path) {}
  std::unique_ptr<c_SqliteLease> Acquire();
  void Release(std::unique_ptr<c_SqliteConnection> connection);
  // Every pooled connection forgets its cached statements.
  void ClearCaches();

private:
  std::string m_Path;
  std::mutex m_Mutex;
  std::vector<std::unique_ptr<c_SqliteConnection>> m_Free;
};

// BEGIN IMMEDIATE (a write) or BEGIN (a read snapshot) on a connection;
// rolled back when the scope ends without Commit.
class c_SqliteTransaction
{
public:
  c_SqliteTransaction(c_SqliteConnection& connection, bool write);
  ~c_SqliteTransaction();
  void Commit();

private:
  c_SqliteConnection& m_Connection;
  bool m_Open = false;
};
}  // namespace WzServe
