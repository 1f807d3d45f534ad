// Code page conversion through the wide form (source -> wchar_t -> destination)
// on iconv, and the decoding of code page designation texts.
#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/platform/WzCodePageNames.h>

#include "internal/WzCodePageTables.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
const unsigned int kUtf8 = 65001;
const wchar_t kReplacementChar = 0xFFFD;
// Texts longer than this are not converted: the buffers are sized for twice
// the length in a 32-bit signed count.
const size_t kMaxTextLength = INT_MAX / 4;
// A designation number beyond this matches no table row.
const long kMaxDesignationNumber = 100000000L;

bool IsDigit(unsigned char c)
{
  return c >= '0' && c <= '9';
}

unsigned char AsciiLower(unsigned char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (; *x && *y; ++x, ++y)
    if (AsciiLower(*x) != AsciiLower(*y))
      return false;
  return *x == *y;
}

// Reads a run of decimal digits into `number` (continuing it); a number that
// grows beyond the largest designation is marked too big.
void ReadDigits(const unsigned char*& p, long& number, bool& tooBig)
{
  for (; IsDigit(*p); ++p)
  {
    if (tooBig)
      continue;
    number = number * 10 + (*p - '0');
    if (number > kMaxDesignationNumber)
      tooBig = true;
  }
}
}  // namespace

c_WzCodePageConversion::c_WzCodePageConversion() : c_WzCodePageConversion(kUtf8, kUtf8) {}

c_WzCodePageConversion::c_WzCodePageConversion(unsigned int from, unsigned int to)
    : m_FromCP(from),
      m_ToCP(to),
      m_WideBuf(nullptr),
      m_NarrowBuf(nullptr),
      m_Capacity(0),
      m_DecoderReady(false),
      m_EncoderReady(false)
{
}

c_WzCodePageConversion::c_WzCodePageConversion(const c_WzCodePageConversion& other)
    : c_WzCodePageConversion(other.m_FromCP, other.m_ToCP)
{
}

c_WzCodePageConversion& c_WzCodePageConversion::operator=(const c_WzCodePageConversion& other)
{
  if (this != &other)
  {
    SetFromCP(other.m_FromCP);
    SetToCP(other.m_ToCP);
  }
  return *this;
}

c_WzCodePageConversion::~c_WzCodePageConversion()
{
  FreeBuffers();
}

void c_WzCodePageConversion::SetFromCP(unsigned int codePage)
{
  if (codePage != m_FromCP)
  {
    m_Decoder.Close();
    m_DecoderReady = false;
  }
  m_FromCP = codePage;
}

void c_WzCodePageConversion::SetToCP(unsigned int codePage)
{
  if (codePage != m_ToCP)
  {
    m_Encoder.Close();
    m_EncoderReady = false;
  }
  m_ToCP = codePage;
}

void c_WzCodePageConversion::FreeBuffers()
{
  std::free(m_WideBuf);
  std::free(m_NarrowBuf);
  m_WideBuf = nullptr;
  m_NarrowBuf = nullptr;
  m_Capacity = 0;
}

bool c_WzCodePageConversion::EnsureCapacity(int capacity)
{
  if (m_Capacity >= capacity && m_WideBuf && m_NarrowBuf)
    return true;
  FreeBuffers();
  size_t cap = static_cast<size_t>(capacity);
  m_WideBuf = static_cast<wchar_t*>(std::malloc((2 * cap + 1) * sizeof(wchar_t)));
  m_NarrowBuf = static_cast<char*>(std::malloc(4 * cap + 1));
  if (!m_WideBuf || !m_NarrowBuf)
  {
    FreeBuffers();
    return false;
  }
  m_Capacity = capacity;
  return true;
}

bool c_WzCodePageConversion::OpenConverters()
{
  if (!m_DecoderReady)
  {
    m_DecoderReady = true;
    m_Decoder.Open(WzCodePageIconvName(m_FromCP), c_WzIconv::WideName());
  }
  if (!m_EncoderReady)
  {
    m_EncoderReady = true;
    m_Encoder.Open(c_WzIconv::WideName(), WzCodePageIconvName(m_ToCP));
  }
  return m_Decoder.IsOpen() && m_Encoder.IsOpen();
}

// Decodes `length` bytes into the wide buffer (room: 2 x capacity units).
c_WzCodePageConversion::e_Step c_WzCodePageConversion::ToWide(const char* text, size_t length,
                                                              size_t& units)
{
  const size_t room = 2 * static_cast<size_t>(m_Capacity) * sizeof(wchar_t);
  char* out = reinterpret_cast<char*>(m_WideBuf);
  size_t outLeft = room;
  const char* in = text;
  size_t inLeft = length;
  m_Decoder.Reset();
  while (inLeft > 0)
  {
    c_WzIconv::e_Result r = m_Decoder.Convert(in, inLeft, out, outLeft);
    if (r == c_WzIconv::e_Done)
      break;
    if (r == c_WzIconv::e_Full)
      return e_StepNeedsRoom;
    if (r != c_WzIconv::e_Invalid && r != c_WzIconv::e_Incomplete)
      return e_StepFailed;
    // An ill-formed byte (or a sequence cut off by the end of the text) stands
    // for one replacement character; decoding goes on after the byte.
    if (outLeft < sizeof(wchar_t))
      return e_StepNeedsRoom;
    std::memcpy(out, &kReplacementChar, sizeof(wchar_t));
    out += sizeof(wchar_t);
    outLeft -= sizeof(wchar_t);
    if (r == c_WzIconv::e_Incomplete)
      break;
    ++in;
    --inLeft;
  }
  // Some decoders hold the last character back (to compose it with a
  // following accent); flushing hands it over.
  c_WzIconv::e_Result r = m_Decoder.Finish(out, outLeft);
  if (r == c_WzIconv::e_Full)
    return e_StepNeedsRoom;
  if (r != c_WzIconv::e_Done)
    return e_StepFailed;
  units = (room - outLeft) / sizeof(wchar_t);
  return e_StepDone;
}

// Encodes `units` wide characters of the wide buffer into the narrow buffer
// (room: 4 x capacity bytes).
c_WzCodePageConversion::e_Step c_WzCodePageConversion::FromWide(size_t units, size_t& bytes)
{
  const size_t room = 4 * static_cast<size_t>(m_Capacity);
  char* out = m_NarrowBuf;
  size_t outLeft = room;
  const char* in = reinterpret_cast<const char*>(m_WideBuf);
  size_t inLeft = units * sizeof(wchar_t);
  m_Encoder.Reset();
  while (inLeft > 0)
  {
    c_WzIconv::e_Result r = m_Encoder.Convert(in, inLeft, out, outLeft);
    if (r == c_WzIconv::e_Done)
      break;
    if (r == c_WzIconv::e_Full)
      return e_StepNeedsRoom;
    if (r != c_WzIconv::e_Invalid)
      return e_StepFailed;
    // A character the destination lacks becomes the destination's question
    // mark (nothing when it has none either).
    const wchar_t question = L'?';
    const char* q = reinterpret_cast<const char*>(&question);
    size_t qLeft = sizeof(wchar_t);
    r = m_Encoder.Convert(q, qLeft, out, outLeft);
    if (r == c_WzIconv::e_Full)
      return e_StepNeedsRoom;
    in += sizeof(wchar_t);
    inLeft -= sizeof(wchar_t);
  }
  c_WzIconv::e_Result r = m_Encoder.Finish(out, outLeft);
  if (r == c_WzIconv::e_Full)
    return e_StepNeedsRoom;
  if (r != c_WzIconv::e_Done)
    return e_StepFailed;
  bytes = room - outLeft;
  return e_StepDone;
}

const char* c_WzCodePageConversion::Convert(const char* text)
{
  if (m_FromCP == m_ToCP)
    return nullptr;
  if (!text || !*text)
    return text;
  const size_t length = std::strlen(text);
  if (length > kMaxTextLength)
    return nullptr;
  if (!OpenConverters())
    return nullptr;

  int capacity = static_cast<int>(length);
  if (m_Capacity < capacity)
    capacity *= 2;
  else
    capacity = m_Capacity;
  for (;;)
  {
    if (!EnsureCapacity(capacity))
      return nullptr;
    size_t units = 0, bytes = 0;
    e_Step step = ToWide(text, length, units);
    if (step == e_StepDone)
    {
      if (units == 0)
        return nullptr;
      m_WideBuf[units] = 0;
      step = FromWide(units, bytes);
    }
    if (step == e_StepFailed)
      return nullptr;
    if (step == e_StepDone)
    {
      if (bytes == 0)
        return nullptr;
      m_NarrowBuf[bytes] = 0;
      return m_NarrowBuf;
    }
    // Rare: a stateful destination (escape sequences) needed more room than
    // the buffers were sized for. Grow both and start again.
    if (capacity > INT_MAX / 8)
      return nullptr;
    capacity *= 2;
  }
}

int c_WzCodePageConversion::ParseCodePageText(const char* text)
{
  if (!text)
    return -1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0 && *p <= 0x20)
    ++p;
  bool languageDriver = false;
  if (AsciiLower(p[0]) == 'l' && AsciiLower(p[1]) == 'd' && AsciiLower(p[2]) == 'i' &&
      AsciiLower(p[3]) == 'd')
  {
    languageDriver = true;
    p += 4;
  }
  while (*p != 0 && !IsDigit(*p))
    ++p;
  // The first run of digits; one separator further a second run continues the
  // same number ("8859-15" reads as 885915).
  long number = 0;
  bool tooBig = false;
  ReadDigits(p, number, tooBig);
  if (*p != 0)
  {
    ++p;
    ReadDigits(p, number, tooBig);
  }
  auto matchesNumber = [&](const s_cp_desc& row) {
    return row.matchnum != 0 && !tooBig && row.matchnum == number;
  };

  const s_cp_desc* found = nullptr;
  if (languageDriver)
  {
    for (const s_cp_desc* row = wzcp::kLanguageDrivers; row->codepage != 0 && !found; ++row)
      if (matchesNumber(*row))
        found = row;
  }
  else
  {
    const s_cp_desc* tables[] = {wzcp::kDataStore, wzcp::kWindows};
    for (const s_cp_desc* table : tables)
      for (const s_cp_desc* row = table; row->codepage != 0 && !found; ++row)
        if (matchesNumber(*row) || (row->name && EqualsIgnoringCase(row->name, text)))
          found = row;
  }
  return (found && found->codepage > 0) ? found->codepage : -1;
}

const c_WzCodePageConversion::s_cp_desc* c_WzCodePageConversion::GetListSHP()
{
  return wzcp::kDataStore;
}

const c_WzCodePageConversion::s_cp_desc* c_WzCodePageConversion::GetListWin()
{
  return wzcp::kWindows;
}
