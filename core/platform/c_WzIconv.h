// A bounded character-set converter over the system's iconv: the only place
// that talks to iconv. Encodings are named as iconv names them (see
// WzCodePageNames.h for Windows code page numbers).
#pragma once

#include <wzdb/platform/WzExport.h>

#include <cstddef>

// One conversion descriptor, used by one thread at a time. Not copyable.
class WZDB_API c_WzIconv
{
public:
  enum e_Result
  {
    e_Done = 0,        // all input consumed
    e_Invalid = 1,     // the bytes at the input position cannot be converted
                       // (ill-formed, or a character the target lacks)
    e_Incomplete = 2,  // the input ends inside a multi-byte sequence
    e_Full = 3,        // the output room ran out; the input position tells
                       // how far the conversion got
    e_Error = 4        // not open, or any other failure
  };

  c_WzIconv();
  ~c_WzIconv();
  c_WzIconv(const c_WzIconv&) = delete;
  c_WzIconv& operator=(const c_WzIconv&) = delete;

  // The iconv name of the platform's wide strings (wchar_t units, UTF-32 in
  // host byte order).
  static const char* WideName();

  // Opens a conversion from encoding `from` to encoding `to`, closing an
  // earlier one; false (and closed) when either name is null or iconv has no
  // such conversion.
  bool Open(const char* from, const char* to);
  void Close();
  bool IsOpen() const { return m_Handle != nullptr; }

  // Returns both sides to their initial shift state.
  void Reset();

  // Converts from `in` (inLeft bytes) into `out` (outLeft bytes of room),
  // advancing the pointers and decreasing the counts past what was consumed
  // and written. Never writes more than outLeft bytes. The state carries over
  // to the next call until Reset.
  e_Result Convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft);

  // Writes what returns the output to its initial shift state (stateful
  // encodings such as ISO-2022-JP or UTF-7) and any character still held
  // back; e_Full when outLeft is too small.
  e_Result Finish(char*& out, size_t& outLeft);

private:
  void* m_Handle;  // iconv_t, null when closed
};
