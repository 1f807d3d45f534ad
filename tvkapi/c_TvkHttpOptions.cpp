#include "c_TvkHttpOptions.h"

namespace tvkapi
{
// Defaults: connect within 10 s, send and receive within 60 s each, system authorities trusted,
// and JSON answers up to 64 << 20 = 67,108,864 bytes.
c_TvkHttpOptions::c_TvkHttpOptions()
    : m_ConnectTimeoutMs(10000),
      m_SendTimeoutMs(60000),
      m_ReceiveTimeoutMs(60000),
      m_UseSystemCAs(true),
      m_MaxJsonAnswerBytes(size_t(64) << 20)
{
}

c_TvkHttpOptions::c_TvkHttpOptions(const c_TvkHttpOptions& other) = default;
c_TvkHttpOptions& c_TvkHttpOptions::operator=(const c_TvkHttpOptions& other) = default;
c_TvkHttpOptions::~c_TvkHttpOptions() = default;
}  // namespace tvkapi
