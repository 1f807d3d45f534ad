// A tiny loopback peer for the client's network tests: a listening socket on
// a free port whose one connection is handled by a test-given function on
// its own thread (answer well, answer badly, stall, close early), or that
// never accepts at all. Every wait is bounded; the destructor stops the
// thread and closes the sockets.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace tvktest
{
class c_TinyHttpPeer
{
public:
  // Listens on 127.0.0.1 at a free port (backlog 4); accepts nothing yet.
  c_TinyHttpPeer()
  {
    m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_Listen, 4);
    socklen_t length = sizeof addr;
    ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &length);
    m_Port = ntohs(addr.sin_port);
  }

  ~c_TinyHttpPeer()
  {
    m_Stop = true;
    if (m_Thread.joinable())
      m_Thread.join();
    if (m_Listen >= 0)
      ::close(m_Listen);
  }

  int Port() const { return m_Port; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port); }

  // Accepts one connection (within 10 s) and hands it to `handler` on a
  // thread; the socket is closed when the handler returns.
  void ServeOne(std::function<void(c_TinyHttpPeer&, int)> handler)
  {
    m_Thread = std::thread([this, handler] {
      pollfd p{m_Listen, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0)
        return;
      const int fd = ::accept(m_Listen, nullptr, nullptr);
      if (fd < 0)
        return;
      handler(*this, fd);
      ::close(fd);
    });
  }

  // True once the test is over; handlers that stall wait for it.
  bool Stopping() const { return m_Stop; }
  // Sleeps until the test is over (at most `maxMs`).
  void StallUntilStopped(int maxMs = 20000)
  {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!m_Stop && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // Reads the request head and a body of its Content-Length (bounded);
  // false when the connection ends first.
  static bool ReadRequest(int fd, std::string& head, std::string& body)
  {
    std::string data;
    size_t headEnd = std::string::npos;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
      if (!ReadSome(fd, data) || data.size() > (1 << 20))
        return false;
    }
    head = data.substr(0, headEnd + 4);
    body = data.substr(headEnd + 4);
    size_t length = 0;
    const char* key = "\r\nContent-Length: ";
    size_t at = head.find(key);
    if (at != std::string::npos)
      length = std::stoul(head.substr(at + std::strlen(key)));
    while (body.size() < length)
      if (!ReadSome(fd, body))
        return false;
    return true;
  }

  static void Write(int fd, const std::string& bytes)
  {
    size_t done = 0;
    while (done < bytes.size())
    {
      const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0)
        return;
      done += static_cast<size_t>(n);
    }
  }

  // One chunk of a chunked body.
  static std::string Chunk(const std::string& bytes)
  {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
  }

private:
  static bool ReadSome(int fd, std::string& into)
  {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0)
      return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int m_Listen = -1;
  int m_Port = 0;
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};
}  // namespace tvktest
