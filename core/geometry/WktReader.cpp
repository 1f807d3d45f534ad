// WKT to FGF reader.
#include "internal/WktReader.h"

#include "internal/FgfLayout.h"

#include "platform/internal/WzCText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>
#include <vector>

namespace WzWkt
{
namespace
{
using WzGeomBytes::kMaxNesting;
using WzGeomBytes::Ordinates;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsWordChar(char c)
{
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
         c == '+' || c == '-' || c == '_';
}

// The ordinate layout of one tagged geometry text: known once a tag or the
// first position has fixed it. Dim fields written before that are patched.
struct s_DimState
{
  int dim = -1;
  std::vector<size_t> pending;
};

class c_Parser
{
public:
  c_Parser(const char* text, std::string& out) : m_P(text), m_Out(out) {}

  bool Run()
  {
    if (!Geometry(0))
      return false;
    SkipSpace();
    return *m_P == '\0';
  }

private:
  const char* m_P;
  std::string& m_Out;

  void SkipSpace()
  {
    while (IsSpace(*m_P))
      ++m_P;
  }
  // The next word (letters, digits, sign, dot); empty when none.
  size_t WordLength()
  {
    SkipSpace();
    size_t n = 0;
    while (IsWordChar(m_P[n]))
      ++n;
    return n;
  }
  bool IsWord(const char* word)
  {
    size_t n = WordLength();
    return n == std::strlen(word) && ::strncasecmp(m_P, word, n) == 0;
  }
  bool TakeWord(const char* word)
  {
    if (!IsWord(word))
      return false;
    m_P += std::strlen(word);
    return true;
  }
  bool Take(char c)
  {
    SkipSpace();
    if (*m_P != c)
      return false;
    ++m_P;
    return true;
  }
  bool Peek(char c)
  {
    SkipSpace();
    return *m_P == c;
  }

  bool Number(double& v)
  {
    size_t n = WordLength();
    if (n == 0)
      return false;
    const char* end = m_P + n;
    const char* start = *m_P == '+' ? m_P + 1 : m_P;
    if (start < end && start != m_P && (*start == '+' || *start == '-'))
      return false;
    auto r = std::from_chars(start, end, v);
    if (r.ec != std::errc() || r.ptr != end)
    {
      // Forms from_chars leaves to strtod: hexadecimal, out of range (read
      // as strtod reads them in the C locale).
      char buffer[128];
      if (n >= sizeof(buffer))
        return false;
      std::memcpy(buffer, m_P, n);
      buffer[n] = '\0';
      if (WzCText::ReadDouble(buffer, v) != n)
        return false;
    }
    m_P = end;
    return true;
  }

  void Put32(int32_t v) { m_Out.append(reinterpret_cast<const char*>(&v), 4); }
  size_t Placeholder()
  {
    size_t at = m_Out.size();
    Put32(0);
    return at;
  }
  void Patch(size_t at, int32_t v) { std::memcpy(&m_Out[at], &v, 4); }

  // The dim field of a single geometry header.
  void PutDim(s_DimState& d)
  {
    if (d.dim < 0)
      d.pending.push_back(Placeholder());
    else
      Put32(d.dim);
  }
  bool FixDim(s_DimState& d, int dim)
  {
    if (d.dim >= 0)
      return d.dim == dim;
    d.dim = dim;
    for (size_t at : d.pending)
      Patch(at, dim);
    d.pending.clear();
    return true;
  }

  // One position; its ordinate count must match the geometry's layout.
  bool Position(s_DimState& d)
  {
    double v[4];
    int n = 0;
    while (n < 4 && !Peek(',') && !Peek(')'))
      if (!Number(v[n++]))
        return false;
    if (n < 2 || !(Peek(',') || Peek(')')))
      return false;
    int dim = n == 2 ? 0 : (n == 4 ? 3 : (d.dim == 2 ? 2 : 1));
    if (!FixDim(d, dim))
      return false;
    m_Out.append(reinterpret_cast<const char*>(v), 8u * n);
    return true;
  }

  // "( position, ... )" or EMPTY as a count and positions; `ring` requires
  // the first and last positions to be equal.
  bool Positions(s_DimState& d, bool ring, int32_t& count)
  {
    size_t countAt = Placeholder();
    count = 0;
    if (TakeWord("EMPTY"))
      return true;
    if (!Take('('))
      return false;
    size_t first = m_Out.size();
    do
    {
      if (!Position(d) || count == INT32_MAX)
        return false;
      ++count;
    } while (Take(','));
    if (!Take(')'))
      return false;
    Patch(countAt, count);
    if (count == 1 && !ring)
      return false;
    if (ring)
    {
      using WzGeomBytes::LoadD;
      const char* head = m_Out.data() + first;
      const char* last = m_Out.data() + m_Out.size() - 8u * Ordinates(d.dim);
      if (LoadD(head) != LoadD(last) || LoadD(head + 8) != LoadD(last + 8))
        return false;
    }
    return true;
  }

  // Optional Z, M or ZM tag.
  void Tag(s_DimState& d)
  {
    if (TakeWord("ZM"))
      d.dim = 3;
    else if (TakeWord("Z"))
      d.dim = 1;
    else if (TakeWord("M"))
      d.dim = 2;
  }

  // "( item, ... )" or EMPTY with a member count; `item` writes one member.
  template <class F>
  bool Members(F&& item)
  {
    size_t countAt = Placeholder();
    if (TakeWord("EMPTY"))
      return true;
    if (!Take('('))
      return false;
    int32_t n = 0;
    do
    {
      if (n == INT32_MAX || !item())
        return false;
      ++n;
    } while (Take(','));
    Patch(countAt, n);
    return Take(')');
  }

  bool PointBody(s_DimState& d)
  {
    Put32(1);
    PutDim(d);
    if (!Take('('))
      return false;
    if (!Position(d))
      return false;
    return Take(')');
  }

  bool LineBody(s_DimState& d, bool ring)
  {
    Put32(2);
    PutDim(d);
    int32_t count;
    return Positions(d, ring, count);
  }

  // As in GEOS, an empty outer ring makes an empty polygon (no rings), and
  // then every hole must be empty too.
  bool PolygonBody(s_DimState& d)
  {
    Put32(3);
    PutDim(d);
    const size_t ringsAt = m_Out.size();
    int32_t positions = 0;
    bool emptyShell = false;
    bool ok = Members([&] {
      int32_t count;
      bool first = m_Out.size() == ringsAt + 4;
      if (!Positions(d, true, count))
        return false;
      emptyShell = emptyShell || (first && count == 0);
      positions += count;
      return true;
    });
    if (!ok || (emptyShell && positions > 0))
      return false;
    if (emptyShell)
    {
      m_Out.resize(ringsAt + 4);
      Patch(ringsAt, 0);
    }
    return true;
  }

  // A tagged geometry text; members of a tagged collection take its tag
  // (`inherited`) and may only repeat it.
  bool Geometry(int depth, int inherited = -1)
  {
    size_t n = WordLength();
    const char* word = m_P;
    m_P += n;
    auto is = [&](const char* k) { return n == std::strlen(k) && ::strncasecmp(word, k, n) == 0; };
    s_DimState d;
    Tag(d);
    if (inherited >= 0)
    {
      if (d.dim >= 0 && d.dim != inherited)
        return false;
      d.dim = inherited;
    }
    if (is("POINT"))
    {
      if (TakeWord("EMPTY"))
      {
        Put32(1);
        int dim = d.dim < 0 ? 0 : d.dim;
        Put32(dim);
        double nan = std::numeric_limits<double>::quiet_NaN();
        for (int i = 0; i < Ordinates(dim); ++i)
          m_Out.append(reinterpret_cast<const char*>(&nan), 8);
        return true;
      }
      return PointBody(d) && Done(d);
    }
    if (is("LINESTRING") || is("LINEARRING"))
      return LineBody(d, is("LINEARRING")) && Done(d);
    if (is("POLYGON"))
      return PolygonBody(d) && Done(d);
    if (is("MULTIPOINT"))
    {
      Put32(4);
      return Members([&] {
        if (!Peek('('))
        {
          // A bare position.
          Put32(1);
          PutDim(d);
          return Position(d);
        }
        return PointBody(d);
      }) && Done(d);
    }
    if (is("MULTILINESTRING"))
    {
      Put32(5);
      return Members([&] { return LineBody(d, false); }) && Done(d);
    }
    if (is("MULTIPOLYGON"))
    {
      Put32(6);
      return Members([&] { return PolygonBody(d); }) && Done(d);
    }
    if (is("GEOMETRYCOLLECTION"))
    {
      if (depth >= kMaxNesting)
        return false;
      Put32(7);
      return Members([&] { return Geometry(depth + 1, d.dim); });
    }
    return false;
  }

  // A geometry without positions keeps the XY layout (or its tag's).
  bool Done(s_DimState& d) { return FixDim(d, d.dim < 0 ? 0 : d.dim); }
};
}  // namespace

bool ReadFgf(const char* text, std::string& out)
{
  if (!text)
    return false;
  c_Parser parser(text, out);
  return parser.Run();
}
}  // namespace WzWkt
