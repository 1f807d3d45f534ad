// Planar point and segment primitives of the vertex and network tools, all
// with the tolerance 1e-5.
#pragma once

namespace WzFgfTopology
{
constexpr double kTolerance = 1e-5;

// A segment with its normalised line equation a*x + b*y + c = 0; a zero-length
// segment has a = b = 0, c = 1 and is degenerate.
struct FgfSegment
{
  double x1, y1, x2, y2;
  double a, b, c;
  double length;
  bool IsDegenerate() const { return length == 0; }
};

FgfSegment MakeSegment(double x1, double y1, double x2, double y2);

// Whether two points lie within the tolerance of each other.
bool Near(double x1, double y1, double x2, double y2);
double Distance(double x1, double y1, double x2, double y2);

// 1 near the start, 2 near the end, 3 inside the segment, 0 off it.
int PointOnSegment(const FgfSegment& s, double x, double y);

// First segment against second: 4 when parallel and on one line, else the
// PointOnSegment class of the crossing on the first segment when the
// crossing also lies on the second (the crossing is written to cx, cy), else 0.
int SegmentOnSegment(const FgfSegment& first, const FgfSegment& second, double& cx, double& cy);
}  // namespace WzFgfTopology
