// DBF texts between a code page and UTF-8.
#include "c_WzShpTextCodec.h"

#include <wzdb/platform/WzCodePageNames.h>

namespace
{
// Converts DBF texts between a file's code page and UTF-8 through two converters that are opened
// on first use. The constructor maps a positive code page to a converter name and keeps UTF-8
// (65001) when none is known. Decode replaces bad input and falls back to the raw bytes, while
// Encode fails on any character the code page cannot hold. kReplacement is the text appended for
// each bad input byte while decoding.
const char kReplacement[] = "\xEF\xBF\xBD";

// Runs the converter over the text into `out`; an ill-formed or
// unconvertible sequence is replaced (when `replace`) or ends the run
// (false).
bool Run(c_WzIconv& converter, const char* text, size_t n, std::string& out, bool replace)
{
  out.clear();
  converter.Reset();
  const char* in = text;
  size_t inLeft = n;
  char buffer[1024];
  while (true)
  {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    const c_WzIconv::e_Result r = inLeft ? converter.Convert(in, inLeft, outPtr, outLeft)
                                         : converter.Finish(outPtr, outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    switch (r)
    {
      case c_WzIconv::e_Done:
        // Once the input is used up, Finish is called once more to flush whatever state the
        // converter still holds.
        if (inLeft == 0)
        {
          // Finish wrote what remained, or the input is all converted.
          char* endPtr = buffer;
          size_t endLeft = sizeof(buffer);
          if (converter.Finish(endPtr, endLeft) != c_WzIconv::e_Done)
            return false;
          out.append(buffer, static_cast<size_t>(endPtr - buffer));
          return true;
        }
        break;
      case c_WzIconv::e_Full:
        break;
      case c_WzIconv::e_Invalid:
      case c_WzIconv::e_Incomplete:
        if (!replace)
          return false;
        out.append(kReplacement);
        // One byte is dropped per bad sequence and the converter is reset, so each bad byte gets
        // its own replacement.
        ++in;
        --inLeft;
        converter.Reset();
        break;
      default:
        return false;
    }
  }
}
}  // namespace

c_WzShpTextCodec::c_WzShpTextCodec(int codePage)
    : m_CodePage(65001), m_Name("UTF-8"), m_DecoderOpen(false), m_EncoderOpen(false)
{
  const char* name = codePage > 0 ? WzCodePageIconvName(static_cast<unsigned>(codePage)) : nullptr;
  if (name)
  {
    m_CodePage = codePage;
    m_Name = name;
  }
}

void c_WzShpTextCodec::Decode(const char* text, size_t n, std::string& out)
{
  if (!m_DecoderOpen)
    m_DecoderOpen = m_Decoder.Open(m_Name, "UTF-8");
  // When the decoder cannot be opened or the run fails, the stored bytes are handed out unchanged.
  if (!m_DecoderOpen || !Run(m_Decoder, text, n, out, true))
    out.assign(text, n);
}

bool c_WzShpTextCodec::Encode(const char* text, size_t n, std::string& out)
{
  if (!m_EncoderOpen)
    m_EncoderOpen = m_Encoder.Open("UTF-8", m_Name);
  return m_EncoderOpen && Run(m_Encoder, text, n, out, false);
}
