// c_TvkSigPipeGuard: while it lives, a write on a connection the peer has
// closed cannot end the process with SIGPIPE. OpenSSL writes with write(2),
// which raises the signal in the writing thread; the guard blocks it in the
// calling thread only, takes back a SIGPIPE that this thread raised meanwhile
// and restores the thread's mask. Nothing process-wide changes. The failed
// write still reports EPIPE, which becomes the call's exception.
#pragma once

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace tvkapi
{
namespace internal
{
class c_TvkSigPipeGuard
{
public:
  explicit c_TvkSigPipeGuard(bool active = true) : m_Active(active)
  {
    if (!m_Active)
      return;
    sigemptyset(&m_Pipe);
    sigaddset(&m_Pipe, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    m_WasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &m_Pipe, &m_Old);
  }

  ~c_TvkSigPipeGuard()
  {
    if (!m_Active)
      return;
    sigset_t pending;
    sigemptyset(&pending);
    if (!m_WasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1)
    {
      const timespec now{0, 0};
      sigtimedwait(&m_Pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &m_Old, nullptr);
  }

  c_TvkSigPipeGuard(const c_TvkSigPipeGuard&) = delete;
  c_TvkSigPipeGuard& operator=(const c_TvkSigPipeGuard&) = delete;

private:
  bool m_Active;
  bool m_WasPending = false;
  sigset_t m_Pipe;
  sigset_t m_Old;
};
}  // namespace internal
}  // namespace tvkapi
