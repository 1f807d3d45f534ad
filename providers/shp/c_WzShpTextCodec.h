// c_WzShpTextCodec: DBF texts between a file set's code page and UTF-8, for
// connections in UTF-8 mode. One thread at a time (it keeps its converters
// open between texts).
#pragma once

#include <wzdb/platform/c_WzIconv.h>

#include <cstddef>
#include <string>

class c_WzShpTextCodec
{
public:
  // `codePage` is a Windows code page number; 65001, 0, negative numbers
  // and code pages this system cannot convert mean UTF-8.
  explicit c_WzShpTextCodec(int codePage);
  c_WzShpTextCodec(const c_WzShpTextCodec&) = delete;
  c_WzShpTextCodec& operator=(const c_WzShpTextCodec&) = delete;

  // The code page texts are stored in (65001 for UTF-8).
  int GetCodePage() const { return m_CodePage; }

  // Replaces `out` with the UTF-8 form of `n` stored bytes; bytes that are
  // not valid in the code page become U+FFFD.
  void Decode(const char* text, size_t n, std::string& out);
  // Replaces `out` with the stored form of a UTF-8 text. False when the text
  // holds a character the code page cannot store (or is not valid UTF-8);
  // `out` is then unspecified.
  bool Encode(const char* text, size_t n, std::string& out);

private:
  int m_CodePage;
  const char* m_Name;  // iconv name of the code page
  c_WzIconv m_Decoder;
  c_WzIconv m_Encoder;
  bool m_DecoderOpen;
  bool m_EncoderOpen;
};
