// Resolution of the "simple geometry" and "held line" that the vertex and
// topology helpers of c_Fgf work on, checked against the byte count.
#pragma once

#include "FgfLayout.h"

namespace WzFgfSimple
{
// The positions of a simple geometry: kind 1 (Point), 2 (LineString),
// 3 (Polygon with one ring) or 4 (MultiPoint). For a MultiPoint `at` is the
// first member and `stride` the distance between members, when they all
// share the first member's dim; `dim` is the positions' dim.
struct s_Simple
{
  int kind = 0;
  int32_t dim = 0;
  int32_t count = 0;
  const char* at = nullptr;
  size_t size = 0;    // bytes per position
  size_t stride = 0;  // bytes from one position to the next
};

// 0: null (count 0); 1: resolved; -1: not a simple geometry or malformed.
int Resolve(const char* fgf, size_t len, s_Simple& out);

// The held line: a LineString, or a MultiGeometry whose only member is one.
// `geom` is the LineString's first byte, `at` its first position.
struct s_Line
{
  const char* geom = nullptr;
  int32_t dim = 0;
  int32_t count = 0;
  const char* at = nullptr;
  size_t size = 0;
};
bool ResolveLine(const char* fgf, size_t len, s_Line& out, bool allowCollection = true);

// Ordinates of position i of a line.
inline double X(const s_Line& l, int32_t i) { return WzGeomBytes::LoadD(l.at + i * l.size); }
inline double Y(const s_Line& l, int32_t i) { return WzGeomBytes::LoadD(l.at + i * l.size + 8); }
}  // namespace WzFgfSimple

#include <vector>

class c_Fgf;

namespace WzFgfSimple
{
// A position with all four ordinates (absent ones are 0).
struct s_Pos
{
  double x, y, z, m;
};

s_Pos ReadPos(const char* at, int32_t dim);
inline s_Pos Pos(const s_Line& l, int32_t i) { return ReadPos(l.at + i * l.size, l.dim); }
// Writes the ordinates of `dim` at `at`.
void WritePos(char* at, int32_t dim, const s_Pos& p);
// Replaces the content of `target` with a LineString of `dim`; false when
// the buffer cannot grow.
bool WriteLine(c_Fgf& target, int32_t dim, const std::vector<s_Pos>& positions);
}  // namespace WzFgfSimple
