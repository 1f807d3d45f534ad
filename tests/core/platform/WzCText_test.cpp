// The C run-time's number texts without the C run-time: compared, text by
// text, with what the C library itself gives in the C locale.
#include "internal/WzCText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// Runs the C library in the C locale for the current thread while alive,
// whatever the process locale is.
class c_CLocaleScope
{
public:
  // newlocale builds a fresh C locale object, and uselocale installs it for the calling thread
  // only, returning the thread's previous locale. That previous locale is kept in m_Old. m_Old's
  // initializer reads m_C, which is safe because m_C is declared first and members are initialized
  // in declaration order.
  c_CLocaleScope()
      : m_C(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))), m_Old(uselocale(m_C))
  {
  }
  ~c_CLocaleScope()
  {
    // The thread is switched back before freelocale, so m_C is no longer the thread's current
    // locale when it is freed.
    uselocale(m_Old);
    freelocale(m_C);
  }

private:
  // Must stay declared before m_Old, because the constructor's initializer for m_Old passes m_C to
  // uselocale.
  locale_t m_C;
  locale_t m_Old;
};

// Compares object representations rather than using ==. So 0.0 and -0.0 count as different, while
// two NaNs with identical bits count as equal.
bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(float a, float b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Texts made of the characters numbers, dates and boxes are written with,
// and a few others.
class c_TextMaker
{
public:
  explicit c_TextMaker(unsigned seed) : m_Random(seed) {}
  std::string Next(size_t maxLength)
  {
    // The digits appear four times, so 40 of the 77 characters are digits and numbers show up
    // often.
    static const char kAlphabet[] = "0123456789012345678901234567890123456789"
                                    "..--++  ::,,eEpPxXnNaAiIfFtTyY()\t\n_zq";
    std::uniform_int_distribution<size_t> length(0, maxLength);
    // sizeof kAlphabet is 78, counting the terminating null. Picking indices 0 to 76 covers every
    // real character and never the null.
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    // The length may be drawn as zero, which yields an empty text.
    std::string text(length(m_Random), ' ');
    for (char& c : text)
      c = kAlphabet[pick(m_Random)];
    return text;
  }
  // Wide texts: the same, with now and then a character beyond ASCII that
  // other locales count as a blank or a digit.
  std::wstring NextWide(size_t maxLength)
  {
    static const wchar_t kOthers[] = {0xA0, 0x2003, 0x3000, 0x660, 0x669, 0xFF10, 0x130, 0xE9};
    std::string narrow = Next(maxLength);
    std::wstring wide(narrow.begin(), narrow.end());
    // About one wide character in ten (chance 0 of 0..9) is replaced by one of the eight entries
    // of kOthers.
    std::uniform_int_distribution<size_t> chance(0, 9), which(0, 7);
    for (wchar_t& c : wide)
      if (chance(m_Random) == 0)
        c = kOthers[which(m_Random)];
    return wide;
  }
  // Date-, time- and box-shaped texts, so that the longer layouts get far:
  // N stands for a number, S for a few characters of the alphabet.
  std::string NextDateLike()
  {
    // Seven shapes, matching the range 0 to 6 of the shape distribution below.
    static const char* kShapes[] = {"N-N-N N:N:S", "N.N.N N:N:S", "N:N:S", "N-N-N",
                                    "N.N.N",       "S , S , S , S", "S,S,S,S"};
    std::uniform_int_distribution<size_t> shape(0, 6);
    // Ranges from -30 to 2100, so fields appear with signs, with more digits than a layout's
    // width, and out of range for a date.
    std::uniform_int_distribution<int> number(-30, 2100);
    std::string text;
    for (const char* p = kShapes[shape(m_Random)]; *p; ++p)
    {
      if (*p == 'N')
        text += std::to_string(number(m_Random));
      else if (*p == 'S')
        text += Next(4);
      else
        text += *p;
    }
    // Spoil one character now and then.
    std::uniform_int_distribution<size_t> chance(0, 3);
    // One text in four gets a single character overwritten. Next(1) can return an empty text, and
    // then a space is used instead.
    if (!text.empty() && chance(m_Random) == 0)
    {
      std::uniform_int_distribution<size_t> at(0, text.size() - 1);
      std::string one = Next(1);
      text[at(m_Random)] = one.empty() ? ' ' : one[0];
    }
    // The same one-in-four chance appends up to three stray characters after the shape.
    return text + (chance(m_Random) == 0 ? Next(3) : std::string());
  }
  double NextDouble()
  {
    std::uniform_int_distribution<int> kind(0, 3);
    // Each of the four kinds is equally likely.
    switch (kind(m_Random))
    {
      case 0:
      {
        // Raw 64-bit patterns reach NaNs with payloads, infinities, subnormals and huge exponents.
        uint64_t bits = m_Random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
      case 1:
        return std::uniform_real_distribution<double>(-1e6, 1e6)(m_Random);
      case 2:
        // Values on decimal ties and near them.
        return std::round(std::uniform_real_distribution<double>(-1e5, 1e5)(m_Random)) / 8.0;
      default:
        return std::uniform_real_distribution<double>(0, 60)(m_Random);
    }
  }

private:
  std::mt19937_64 m_Random;
};

// Date-time, date, time and four-number layouts, plus width-limited conversions such as %3lf and
// %1g. No layout has more than six conversions, which matches the six target slots in CompareScan.
const char* const kLayouts[] = {
    "%04d-%02d-%02d %02d:%02d:%02g", "%02d.%02d.%04d %02d:%02d:%02g",
    "%04d-%02d-%02d", "%02d.%02d.%04d", "%02d:%02d:%02g",
    "%lf , %lf , %lf , %lf", "%lf", "%3lf", "%1g", "%5g %d", "%d,%2d",
};

// Scans with both and compares the answers and every target.
template <typename t_Char>
void CompareScan(const t_Char* text, const char* layout)
{
  // The targets of a layout: its conversions in order.
  std::vector<char> kinds;
  // Every '%' in these layouts starts a conversion. Its letter decides the target: %d gives 'd',
  // %lf gives 'D' (double), and %g or %02g gives 'F' (float).
  for (const char* f = layout; *f; ++f)
    if (*f == '%')
    {
      while (*f && *f != 'd' && *f != 'g' && *f != 'f')
        ++f;
      kinds.push_back(*f == 'd' ? 'd' : (f[-1] == 'l' ? 'D' : 'F'));
    }
  // Index 0 holds WzCText's results and index 1 the C library's. Both sides start from the same
  // sentinels, so a field that only one side writes shows up as a mismatch.
  int ints[2][6];
  float floats[2][6];
  double doubles[2][6];
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 6; ++i)
    {
      ints[side][i] = -12345;
      floats[side][i] = -1.5f;
      doubles[side][i] = -2.5;
    }
  std::vector<WzCText::s_ScanTarget> targets;
  void* pointers[6] = {};
  for (size_t i = 0; i < kinds.size(); ++i)
  {
    if (kinds[i] == 'd')
      targets.push_back({WzCText::s_ScanTarget::e_Int, pointers[i] = &ints[0][i]});
    else if (kinds[i] == 'F')
      targets.push_back({WzCText::s_ScanTarget::e_Float, pointers[i] = &floats[0][i]});
    else
      targets.push_back({WzCText::s_ScanTarget::e_Double, pointers[i] = &doubles[0][i]});
  }
  // Receives typed targets instead of varargs; its return must equal the scanf count or EOF.
  const int ours = WzCText::Scan(text, layout, targets.data(), targets.size());

  // The C library with the same targets on the other side.
  void* theirs[6] = {};
  for (size_t i = 0; i < kinds.size(); ++i)
    theirs[i] = kinds[i] == 'd' ? static_cast<void*>(&ints[1][i])
                                : kinds[i] == 'F' ? static_cast<void*>(&floats[1][i])
                                                  : static_cast<void*>(&doubles[1][i]);
  int library;
  // Picks sscanf for char texts and swscanf for wchar_t texts. All six pointers are passed, and
  // the layout's conversions use only the first kinds.size() of them.
  if constexpr (sizeof(t_Char) == 1)
    library = std::sscanf(text, layout, theirs[0], theirs[1], theirs[2], theirs[3], theirs[4],
                          theirs[5]);
  else
  {
    // Layouts are ASCII, so widening character by character gives the same format.
    std::wstring wideLayout(layout, layout + std::strlen(layout));
    library = std::swscanf(text, wideLayout.c_str(), theirs[0], theirs[1], theirs[2], theirs[3],
                           theirs[4], theirs[5]);
  }
  std::string shown;
  // Characters outside printable ASCII are shown as '?' so failure messages stay readable.
  for (const t_Char* p = text; *p; ++p)
    shown += *p >= 32 && *p < 127 ? static_cast<char>(*p) : '?';
  ASSERT_EQ(library, ours) << "layout " << layout << " text [" << shown << "]";
  for (size_t i = 0; i < kinds.size(); ++i)
  {
    ASSERT_EQ(ints[1][i], ints[0][i]) << layout << " [" << shown << "] field " << i;
    // NaN payload bits may differ between implementations, so two NaNs are accepted when their
    // signs agree.
    ASSERT_TRUE(SameBits(floats[1][i], floats[0][i]) ||
                (std::isnan(floats[1][i]) && std::isnan(floats[0][i]) &&
                 std::signbit(floats[1][i]) == std::signbit(floats[0][i])))
        << layout << " [" << shown << "] field " << i << ": " << floats[1][i] << " vs "
        << floats[0][i];
    ASSERT_TRUE(SameBits(doubles[1][i], doubles[0][i]) ||
                (std::isnan(doubles[1][i]) && std::isnan(doubles[0][i]) &&
                 std::signbit(doubles[1][i]) == std::signbit(doubles[0][i])))
        << layout << " [" << shown << "] field " << i << ": " << doubles[1][i] << " vs "
        << doubles[0][i];
  }
}
}  // namespace

TEST(WzCText, ScanReadsAsTheCLibraryDoes)
{
  // Puts the library in the C locale so its results are the reference whatever the process locale
  // is.
  c_CLocaleScope c;
  // Cases that once told implementations apart.
  const char* const fixed[] = {
      "2021-03-04 05:06:07", "04.03.2021 05:06:07.5", " 2021-3-4\t5:6:7", "2021-03-04T05:06:07",
      "24:00:00", "10:60:5.5", "10:00:.5", "10:00:0x", "10:00:-5", "10:00:+.", "10:00:1e",
      "10:00:nan", "10:00:in", "-001-02-03", "+12345-1-1", "", "   ", "2021-", "1e5,2,3,4",
      "1e+,2 , 3,4", "inf,-infinity,nan,0x1p3", "infinit,1,2,3", "0x,1,2,3", "0x.8p1,.5,5.,-.",
      "1,,2,3", " 1 , 2 , 3 , 4 ", "1.5e-400,1e400,-0,4", "nan(12),1,2,3"};
  for (const char* text : fixed)
    for (const char* layout : kLayouts)
      CompareScan(text, layout);

  c_TextMaker maker(1234);
  for (int i = 0; i < 60000; ++i)
  {
    // Alternates on i: odd iterations use free text up to 14 characters, even ones use a date-like
    // text. The loop stops at the first fatal failure instead of reporting thousands.
    std::string text = i % 2 ? maker.Next(14) : maker.NextDateLike();
    for (const char* layout : kLayouts)
    {
      CompareScan(text.c_str(), layout);
      if (HasFatalFailure())
        return;
    }
  }
}

TEST(WzCText, WideScanReadsAsTheCLibraryDoes)
{
  c_CLocaleScope c;
  c_TextMaker maker(99);
  for (int i = 0; i < 30000; ++i)
  {
    std::wstring text = maker.NextWide(14);
    // Half the wide texts are widened date-like texts, so the long layouts are also reached
    // through swscanf.
    if (i % 2)
    {
      std::string dated = maker.NextDateLike();
      text.assign(dated.begin(), dated.end());
    }
    for (const char* layout : kLayouts)
    {
      CompareScan(text.c_str(), layout);
      if (HasFatalFailure())
        return;
    }
  }
}

TEST(WzCText, ReadDoubleAndReadInt64AreStrtodAndStrtoll)
{
  c_CLocaleScope c;
  c_TextMaker maker(7);
  std::vector<std::string> texts = {
      "0x", "0x.", "0X1.8P+3", "0x1p", "0x1p-", "-0x", "1e400", "-1e400", "1e-400", "2.5e-324",
      "3e-324", "1.7976931348623157e308", "1.7976931348623159e308", "0x1p-1075", "0x1.8p-1074",
      "infinity", "INFx", "infinit", "nan()", "nan(a_1)", "nan(", "-nan", ".e1", "5.e", "00.00",
      "9223372036854775807", "9223372036854775808", "-9223372036854775808",
      "-9223372036854775809", "+-1", "-+1", "00000000000000000000000000000000000000000001e-30",
      "1" + std::string(400, '0'), "0." + std::string(400, '0') + "1"};
  // Adds 200000 random texts of up to 12 characters after the hand-picked edge cases.
  for (int i = 0; i < 200000; ++i)
    texts.push_back(maker.Next(12));
  for (const std::string& text : texts)
  {
    double mine = -3.25, theirs = -3.25;
    // Returns the number of characters consumed; zero means no number was read.
    size_t used = WzCText::ReadDouble(text.c_str(), mine);
    char* end = nullptr;
    // strtod skips leading blanks, which ReadDouble leaves to its caller.
    if (!text.empty() && WzCText::IsSpace(text[0]))
      continue;
    theirs = std::strtod(text.c_str(), &end);
    size_t libraryUsed = static_cast<size_t>(end - text.c_str());
    ASSERT_EQ(libraryUsed, used) << "[" << text << "]";
    // Values are compared only when characters were consumed.
    if (used)
    {
      ASSERT_TRUE(SameBits(theirs, mine) || (std::isnan(theirs) && std::isnan(mine) &&
                                              std::signbit(theirs) == std::signbit(mine)))
          << "[" << text << "] " << theirs << " vs " << mine;
    }

    // The wide overload must consume exactly as many characters as the narrow one.
    std::wstring wide(text.begin(), text.end());
    double wideMine = 0;
    ASSERT_EQ(used, WzCText::ReadDouble(wide.c_str(), wideMine)) << "[" << text << "]";

    long long integer = 0, libraryInteger;
    bool overflow = false;
    used = WzCText::ReadInt64(text.c_str(), integer, overflow);
    // errno is cleared so an ERANGE left by an earlier call is not mistaken for overflow. For
    // example, "9223372036854775808" is one past the maximum, so strtoll sets ERANGE and overflow
    // must then be true.
    errno = 0;
    libraryInteger = std::strtoll(text.c_str(), &end, 10);
    ASSERT_EQ(static_cast<size_t>(end - text.c_str()), used) << "[" << text << "]";
    if (used)
    {
      ASSERT_EQ(libraryInteger, integer) << "[" << text << "]";
      ASSERT_EQ(errno == ERANGE, overflow) << "[" << text << "]";
    }
  }
}

TEST(WzCText, FormatsAsPrintfDoes)
{
  c_CLocaleScope c;
  c_TextMaker maker(42);
  // 0.125 is an exact tie and prints as 0.12 under round-half-even. 2.675 is stored slightly below
  // 2.675, so %.2f gives 2.67.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.005,
                                0.015,
                                0.125,
                                2.675,
                                1e-5,
                                59.9999996,
                                123456.5,
                                1234567.0,
                                1e300,
                                -1e-300,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 100000; ++i)
    values.push_back(maker.NextDouble());
  char buffer[2048];
  for (double v : values)
  {
    // 17 and 30 decimals go beyond a double's significant digits, so the exact binary value's
    // decimal expansion is compared.
    for (int decimals : {0, 1, 2, 4, 6, 17, 30})
    {
      std::string mine;
      WzCText::AppendFixed(mine, v, decimals);
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
      ASSERT_EQ(std::string(buffer), mine) << decimals << " " << v;
    }
    for (int width : {0, 2, 5})
    {
      std::string mine;
      WzCText::AppendGeneral(mine, v, width);
      // The zero flag with a width pads on the left with zeros, except for inf and nan, which
      // printf pads with spaces.
      std::snprintf(buffer, sizeof buffer, "%0*g", width, v);
      ASSERT_EQ(std::string(buffer), mine) << width << " " << v;
    }
  }
  // The minimum long long has no positive counterpart of the same type, so it tests how the sign
  // and digits are produced.
  for (long long n : {0LL, 1LL, -1LL, 7LL, -7LL, 123LL, -123LL, 12345LL,
                      std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()})
    for (int width : {0, 2, 4})
    {
      std::string mine;
      WzCText::AppendInt(mine, n, width);
      std::snprintf(buffer, sizeof buffer, "%0*lld", width, n);
      EXPECT_EQ(std::string(buffer), mine);
    }
}
