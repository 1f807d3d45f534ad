// Matching of like patterns in O(text x pattern) steps: a mismatch after a %
// resumes one character later from that %, never branching further back.
#include "internal/LikePattern.h"

#include <wzdb/platform/WzUnicode.h>

#include <cstdint>

namespace ExprEval
{
namespace
{
char32_t Fold(char32_t c)
{
  // Only ASCII A to Z are folded; every other character, including non-ASCII letters, must match
  // exactly.
  return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
}
}  // namespace

void c_LikePattern::Compile(std::string_view pattern)
{
  std::wstring wide;
  WzAppendUtf8AsWide(wide, pattern.data(), pattern.size());
  m_Elements.clear();
  m_Valid = true;
  for (size_t i = 0; i < wide.size(); ++i)
  {
    char32_t c = static_cast<char32_t>(wide[i]);
    if (c == U'\\')
    {
      // A backslash at the very end makes the whole pattern invalid, so every later Match returns
      // false even though some elements were already stored.
      if (++i == wide.size())
      {
        m_Valid = false;
        return;
      }
      // The escaped character is stored as a literal, still folded, so "\%" matches a percent sign
      // and "\_" an underscore.
      m_Elements.push_back(Fold(static_cast<char32_t>(wide[i])));
    }
    else if (c == U'%')
      m_Elements.push_back(e_AnyRun);
    else if (c == U'_')
      m_Elements.push_back(e_AnyOne);
    else
      m_Elements.push_back(Fold(c));
  }
}

bool c_LikePattern::Match(std::wstring_view text) const
{
  return MatchUnits(text.data(), text.size());
}

bool c_LikePattern::Match(std::string_view text, std::wstring& scratch) const
{
  // Text made only of ASCII bytes is matched byte by byte; the first byte of 0x80 or above
  // converts the whole text into the caller's reusable scratch buffer.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
    {
      scratch.clear();
      WzAppendUtf8AsWide(scratch, text.data(), text.size());
      return Match(scratch);
    }
  return MatchUnits(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

template <class t_Unit>
bool c_LikePattern::MatchUnits(const t_Unit* text, size_t n) const
{
  // An invalid pattern matches nothing, not even empty text.
  if (!m_Valid)
    return false;
  const size_t m = m_Elements.size();
  size_t p = 0;
  size_t t = 0;
  size_t resumeP = SIZE_MAX;  // the element after the last %
  size_t resumeT = 0;         // where that % last started to match
  while (t < n)
  {
    if (p < m && m_Elements[p] == e_AnyRun)
    {
      resumeP = ++p;
      resumeT = t;
      continue;
    }
    if (p < m && (m_Elements[p] == e_AnyOne ||
                  m_Elements[p] == Fold(static_cast<char32_t>(text[t]))))
    {
      ++p;
      ++t;
      continue;
    }
    // On a mismatch the last % absorbs one more character and matching restarts after it. For
    // "%ab" against "aab": a matches, b fails against the second a, so the restart is at t = 1 and
    // "ab" then matches.
    if (resumeP == SIZE_MAX)
      return false;
    p = resumeP;
    t = ++resumeT;
  }
  // Trailing % elements match empty text, so "ab%" matches "ab".
  while (p < m && m_Elements[p] == e_AnyRun)
    ++p;
  return p == m;
}
}  // namespace ExprEval
