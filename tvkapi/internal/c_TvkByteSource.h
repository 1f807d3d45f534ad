// c_TvkByteSource: where a row stream's bytes come from (the body of an HTTP
// answer, or bytes in memory).
#pragma once

#include <cstddef>
#include <string>

namespace tvkapi
{
namespace internal
{
class c_TvkByteSource
{
public:
  virtual ~c_TvkByteSource() = default;

  // Copies up to `max` (at least 1) bytes into `dst` and returns how many;
  // waits until at least one byte has arrived; 0 only at the end of the
  // stream. Failures throw c_WzException (time-out, broken connection).
  virtual size_t Read(char* dst, size_t max) = 0;
  // The reader stops before the end: the rest of the stream is abandoned
  // (a connection is dropped rather than drained). Never throws.
  virtual void Abandon() noexcept {}
};

// The bytes of a string (the fuzz target and the decoder's tests), handed out
// at most `step` at a time so that every split of the stream is exercised.
class c_TvkMemorySource : public c_TvkByteSource
{
public:
  explicit c_TvkMemorySource(std::string bytes, size_t step = static_cast<size_t>(-1))
      : m_Bytes(std::move(bytes)), m_Pos(0), m_Step(step == 0 ? 1 : step)
  {
  }

  size_t Read(char* dst, size_t max) override
  {
    size_t n = m_Bytes.size() - m_Pos;
    if (n > max)
      n = max;
    if (n > m_Step)
      n = m_Step;
    m_Bytes.copy(dst, n, m_Pos);
    m_Pos += n;
    return n;
  }

private:
  std::string m_Bytes;
  size_t m_Pos;
  size_t m_Step;
};
}  // namespace internal
}  // namespace tvkapi
