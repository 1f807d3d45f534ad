// c_WzIconv on glibc's iconv(3).
#include <wzdb/platform/c_WzIconv.h>

#include <cerrno>
#include <iconv.h>

namespace
{
iconv_t ToIconv(void* handle)
{
  return static_cast<iconv_t>(handle);
}

c_WzIconv::e_Result FromErrno(int error)
{
  switch (error)
  {
  case EILSEQ:
    return c_WzIconv::e_Invalid;
  case EINVAL:
    return c_WzIconv::e_Incomplete;
  case E2BIG:
    return c_WzIconv::e_Full;
  default:
    return c_WzIconv::e_Error;
  }
}
}  // namespace

c_WzIconv::c_WzIconv() : m_Handle(nullptr) {}

c_WzIconv::~c_WzIconv()
{
  Close();
}

const char* c_WzIconv::WideName()
{
  return "WCHAR_T";
}

bool c_WzIconv::Open(const char* from, const char* to)
{
  // Closing first means a failed Open leaves the object closed rather than still holding the
  // earlier descriptor.
  Close();
  if (!from || !to)
    return false;
  iconv_t h = iconv_open(to, from);
  // iconv_open signals failure with (iconv_t)-1 rather than null. m_Handle must stay null then for
  // IsOpen and Close to work.
  if (h == reinterpret_cast<iconv_t>(-1))
    return false;
  m_Handle = h;
  return true;
}

void c_WzIconv::Close()
{
  if (m_Handle)
  {
    iconv_close(ToIconv(m_Handle));
    m_Handle = nullptr;
  }
}

void c_WzIconv::Reset()
{
  if (m_Handle)
    iconv(ToIconv(m_Handle), nullptr, nullptr, nullptr, nullptr);
}

c_WzIconv::e_Result c_WzIconv::Convert(const char*& in, size_t& inLeft, char*& out,
                                       size_t& outLeft)
{
  if (!m_Handle || !in || !out)
    return e_Error;
  // iconv's input pointer is not const-qualified but is only read.
  char* src = const_cast<char*>(in);
  size_t r = iconv(ToIconv(m_Handle), &src, &inLeft, &out, &outLeft);
  in = src;
  if (r != static_cast<size_t>(-1))
    return e_Done;
  return FromErrno(errno);
}

c_WzIconv::e_Result c_WzIconv::Finish(char*& out, size_t& outLeft)
{
  if (!m_Handle || !out)
    return e_Error;
  // A null input makes iconv write only the bytes that end the output's shift state.
  size_t r = iconv(ToIconv(m_Handle), nullptr, nullptr, &out, &outLeft);
  if (r != static_cast<size_t>(-1))
    return e_Done;
  return FromErrno(errno);
}
