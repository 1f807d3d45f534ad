// The pattern of a like test, read once into elements and matched against
// texts as code points: % any run, _ one character, \ makes the next pattern
// character literal; ASCII letters match without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ExprEval
{
class c_LikePattern
{
public:
  // Reads the UTF-8 pattern (ill-formed sequences read as U+FFFD).
  void Compile(std::string_view pattern);
  // Whether the whole of `text` (code points) matches. A pattern that ends
  // in an escaping backslash matches nothing.
  bool Match(std::wstring_view text) const;
  // The same for UTF-8 text: ASCII text is matched byte by byte, other text
  // is read into `scratch` as code points first.
  bool Match(std::string_view text, std::wstring& scratch) const;

private:
  template <class t_Unit>
  bool MatchUnits(const t_Unit* text, size_t n) const;

  enum e_Kind : char32_t
  {
    e_AnyRun = 0xFFFFFFFFu,
    e_AnyOne = 0xFFFFFFFEu
  };

  // Code points with ASCII letters folded to lower case, or e_Kind values.
  std::vector<char32_t> m_Elements;
  bool m_Valid = true;
};
}  // namespace ExprEval
