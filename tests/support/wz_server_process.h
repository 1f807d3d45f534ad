// A real `wzdb serve` process for tests: started on a free loopback port with
// a temporary data folder, its ready line read to learn the address, stopped
// (SIGTERM, then SIGKILL after a time-out) and its folder removed when the
// object goes.
//
// Tests that use it link `wzdb_server_process` (tests/support/CMakeLists.txt),
// which names the tool's path in WZDB_SERVE_PROGRAM and makes the tool a
// build dependency.
//
//   wztest::c_WzServerProcess server;
//   ASSERT_TRUE(server.Start()) << server.Failure();
//   ... talk to server.Url() ("http://127.0.0.1:PORT") ...
//
// Every wait is bounded; nothing here throws. One thread uses an object.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wztest
{
class c_WzServerProcess
{
public:
  // Nothing runs yet. The data folder (a fresh temporary one) is made by
  // the first Start and removed by the destructor, so a restarted server
  // finds the data of the one before.
  c_WzServerProcess() = default;
  ~c_WzServerProcess()
  {
    Stop();
    if (!m_Keep && !m_Folder.empty())
    {
      std::error_code ignored;
      std::filesystem::remove_all(m_Folder, ignored);
    }
  }
  c_WzServerProcess(const c_WzServerProcess&) = delete;
  c_WzServerProcess& operator=(const c_WzServerProcess&) = delete;

  // The path of the wzdb tool.
  static std::string Program() { return WZDB_SERVE_PROGRAM; }

  // Whether the server writes its request log (to Log()); off by default.
  void SetRequestLog(bool on) { m_RequestLog = on; }

  // Starts `wzdb serve --port 0 --data <folder>/data --stop-with-parent
  // --quiet` with the extra arguments (e.g. {"--users", path} or {"--import",
  // "roads=/x/roads.shp"}) and waits up to `timeoutMs` for the ready line. False (with Failure())
  // when the process could not start, ended, or stayed silent.
  bool Start(const std::vector<std::string>& extraArgs = {}, int timeoutMs = 20000)
  {
    if (m_Pid > 0)
      return Fail("already running");
    if (!MakeFolder())
      return false;
    // The server ends with the test process, even one that dies.
    std::vector<std::string> args = {Program(), "serve", "--port", "0", "--data", DataDir(),
                                     "--stop-with-parent"};
    if (!m_RequestLog)
      args.push_back("--quiet");
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    int out[2];
    if (::pipe(out) != 0)
      return Fail(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, LogPath().c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0)
    {
      ::close(out[0]);
      return Fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(rc));
    }
    m_Pid = pid;
    m_Stdout = out[0];
    m_ExitStatus = -1;

    std::string line;
    if (!ReadLine(line, timeoutMs))
    {
      Kill();
      return Fail("no ready line from the server; its log:\n" + Log());
    }
    const std::string marker = "listening on ";
    size_t at = line.find(marker);
    if (at == std::string::npos)
    {
      Kill();
      return Fail("unexpected first line: " + line);
    }
    m_Url = line.substr(at + marker.size());
    size_t colon = m_Url.rfind(':');
    m_Port = colon == std::string::npos ? 0 : std::atoi(m_Url.c_str() + colon + 1);
    return true;
  }

  // Sends `signal` and waits up to `timeoutMs` for the process to end; then
  // SIGKILL. Returns the exit status (the code, or 128 + the signal that
  // ended it), -1 when nothing ran.
  int Stop(int signal = SIGTERM, int timeoutMs = 20000)
  {
    if (m_Pid <= 0)
      return m_ExitStatus;
    ::kill(m_Pid, signal);
    if (!WaitExit(timeoutMs))
    {
      ::kill(m_Pid, SIGKILL);
      WaitExit(-1);
    }
    return m_ExitStatus;
  }

  // Ends the process at once (SIGKILL), as a crash would.
  int Kill() { return Stop(SIGKILL, 20000); }

  // Waits up to `timeoutMs` (-1: for ever) for the process to end by
  // itself; true when it has ended.
  bool WaitExit(int timeoutMs)
  {
    if (m_Pid <= 0)
      return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
      int status = 0;
      pid_t done = ::waitpid(m_Pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
      if (done == m_Pid || (done < 0 && errno != EINTR))
      {
        m_ExitStatus = done < 0            ? -1
                       : WIFEXITED(status) ? WEXITSTATUS(status)
                                           : 128 + WTERMSIG(status);
        m_Pid = -1;
        if (m_Stdout >= 0)
          ::close(m_Stdout);
        m_Stdout = -1;
        return true;
      }
      if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  bool IsRunning() const { return m_Pid > 0; }
  pid_t Pid() const { return m_Pid; }
  // "http://127.0.0.1:PORT" (https with a certificate), from the ready line.
  const std::string& Url() const { return m_Url; }
  int Port() const { return m_Port; }
  // The temporary folder (kept across restarts) and the server's data folder
  // inside it.
  const std::string& Folder() const { return m_Folder; }
  std::string DataDir() const { return m_Folder + "/data"; }
  // What the server wrote to standard error so far.
  std::string Log() const
  {
    std::ifstream in(LogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The lines of the log in which a sanitizer of an instrumented build
  // reported a fault (AddressSanitizer, LeakSanitizer, ThreadSanitizer,
  // UndefinedBehaviorSanitizer), with a few lines after each; empty when
  // there are none. Stop the server first: leaks are reported at exit.
  std::string SanitizerReport() const
  {
    std::istringstream lines(Log());
    std::string line, report;
    int after = 0;
    while (std::getline(lines, line))
    {
      if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
          line.find("ERROR: LeakSanitizer") != std::string::npos ||
          line.find("WARNING: ThreadSanitizer") != std::string::npos ||
          line.find("runtime error:") != std::string::npos)
        after = 12;
      if (after > 0)
      {
        report += line + "\n";
        --after;
      }
    }
    return report;
  }

  // Why the last Start failed.
  const std::string& Failure() const { return m_Failure; }
  // Keeps the temporary folder after the object goes (for a look after a
  // failure).
  void KeepFolder() { m_Keep = true; }

  // Runs `wzdb serve <args>` (e.g. {"user", "add", file, "alice", "--read",
  // "*"}) with `input` on its standard input; returns its exit code and its
  // standard output in `output`. Bounded by `timeoutMs`.
  static int RunTool(const std::vector<std::string>& serveArgs, const std::string& input,
                     std::string* output = nullptr, int timeoutMs = 60000)
  {
    int in[2], out[2];
    if (::pipe(in) != 0)
      return -1;
    if (::pipe(out) != 0)
    {
      ::close(in[0]);
      ::close(in[1]);
      return -1;
    }
    std::vector<std::string> args = {Program(), "serve"};
    args.insert(args.end(), serveArgs.begin(), serveArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc == 0)
    {
      // Small inputs fit the pipe; the tool reads one line.
      ssize_t ignored = ::write(in[1], input.data(), input.size());
      (void)ignored;
    }
    ::close(in[1]);
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (rc == 0)
    {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0)
        break;
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, left) <= 0)
        break;
      char buffer[4096];
      ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0)
        break;
      text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (rc != 0)
      return -1;
    int status = 0;
    for (;;)
    {
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid)
        break;
      if (std::chrono::steady_clock::now() >= deadline)
      {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (output)
      *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Adds a user to a users file (made when missing): `rights` are the
  // sub-command's options, e.g. {"--read", "*", "--write", "roads"} or
  // {"--admin"}. Few key-derivation rounds keep tests quick.
  static bool AddUser(const std::string& usersFile, const std::string& name,
                      const std::string& password, const std::vector<std::string>& rights)
  {
    std::vector<std::string> args = {"user", "add", usersFile, name, "--iterations", "1000"};
    args.insert(args.end(), rights.begin(), rights.end());
    return RunTool(args, password + "\n") == 0;
  }

  // Issues a token for a user of a users file; empty on failure.
  static std::string AddToken(const std::string& usersFile, const std::string& user)
  {
    std::string out;
    if (RunTool({"token", "add", usersFile, user}, "", &out) != 0)
      return std::string();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
      out.pop_back();
    return out;
  }

private:
  bool Fail(const std::string& why)
  {
    m_Failure = why;
    return false;
  }

  std::string LogPath() const { return m_Folder + "/server.log"; }

  bool MakeFolder()
  {
    if (!m_Folder.empty())
      return true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/wzdb-serve-XXXXXX";
    if (!::mkdtemp(&pattern[0]))
      return Fail(std::string("mkdtemp: ") + std::strerror(errno));
    m_Folder = pattern;
    return true;
  }

  // One line of the child's standard output, within the time-out.
  bool ReadLine(std::string& line, int timeoutMs)
  {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0)
        return false;
      pollfd p{m_Stdout, POLLIN, 0};
      int ready = ::poll(&p, 1, left);
      if (ready < 0 && errno == EINTR)
        continue;
      if (ready <= 0)
        return false;
      char c;
      ssize_t n = ::read(m_Stdout, &c, 1);
      if (n <= 0)
        return false;
      if (c == '\n')
        return true;
      line += c;
    }
  }

  pid_t m_Pid = -1;
  int m_Stdout = -1;
  int m_ExitStatus = -1;
  int m_Port = 0;
  bool m_Keep = false;
  bool m_RequestLog = false;
  std::string m_Url;
  std::string m_Folder;
  std::string m_Failure;
};
}  // namespace wztest
