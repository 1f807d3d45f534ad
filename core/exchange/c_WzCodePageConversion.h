// Conversion of narrow text between Windows code pages (numbers such as 1252
// or 65001 for UTF-8), and the decoding of code page designation texts (a
// data store's code page file, "LDID/87", "8859-1", "windows-1251", ...).
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/platform/c_WzIconv.h>

// A reusable converter from one code page to another, used by one thread at a
// time. Copies take the two code pages and get buffers of their own.
class WZDB_API c_WzCodePageConversion
{
public:
  // One row of a code page table; a row whose code page is 0 ends a table.
  struct s_cp_desc
  {
    int codepage;      // Windows code page number
    int matchnum;      // number a designation matches; 0 = by name only
    const char* name;  // designation matched ignoring letter case, or null
    const char* desc;  // description for lists of choices
  };

  // Both code pages 65001 (UTF-8); no buffers until the first conversion.
  c_WzCodePageConversion();
  c_WzCodePageConversion(unsigned int from, unsigned int to);
  c_WzCodePageConversion(const c_WzCodePageConversion& other);
  c_WzCodePageConversion& operator=(const c_WzCodePageConversion& other);
  ~c_WzCodePageConversion();

  void SetFromCP(unsigned int codePage);
  void SetToCP(unsigned int codePage);
  unsigned int GetFromCP() const { return m_FromCP; }
  unsigned int GetToCP() const { return m_ToCP; }
  // True when the two code pages differ.
  bool IsConvert() const { return m_FromCP != m_ToCP; }

  // The NUL-terminated `text` in the destination code page. Returns null when
  // the code pages are equal (nothing to do: keep the text), when either code
  // page cannot be converted on this system, or when the conversion yields
  // nothing; a null or empty `text` is returned as it is. Bytes that are not
  // valid in the source code page become U+FFFD, characters the destination
  // lacks become its question mark. The result belongs to the converter and
  // stays valid until the next Convert or the converter's destruction.
  const char* Convert(const char* text);

  // The code page a designation text stands for, or -1 when none of the
  // tables knows it (a null text included).
  static int ParseCodePageText(const char* text);

  // The first rows of the data store table and of the Windows table, each
  // ended by a row whose code page is 0. Constant; readable from any thread.
  static const s_cp_desc* GetListSHP();
  static const s_cp_desc* GetListWin();

private:
  enum e_Step
  {
    e_StepDone,
    e_StepFailed,
    e_StepNeedsRoom
  };

  bool EnsureCapacity(int capacity);
  void FreeBuffers();
  bool OpenConverters();
  e_Step ToWide(const char* text, size_t length, size_t& units);
  e_Step FromWide(size_t units, size_t& bytes);

  unsigned int m_FromCP;
  unsigned int m_ToCP;
  wchar_t* m_WideBuf;  // 2 x capacity + 1 units
  char* m_NarrowBuf;   // 4 x capacity + 1 bytes
  int m_Capacity;
  // Descriptors kept open between conversions; reopened when a code page
  // changes.
  c_WzIconv m_Decoder;  // source code page -> wide
  c_WzIconv m_Encoder;  // wide -> destination code page
  bool m_DecoderReady;
  bool m_EncoderReady;
};
