// The library's own functions, appended to a function list's factories in
// their registration order: abs, mod, ipart, fpart, ceil, floor, min, max,
// sqrt, sin, cos, tan, Concat, format, Length, Point_X, Point_Y, strftime.
#pragma once

#include <vector>

namespace ExprEval
{
class FunctionFactory;

// All eighteen, in order; the pointers pass to the caller.
void AppendDefaultFunctions(std::vector<FunctionFactory*>& factories);

// The groups, each in its own order.
void AppendNumericFunctions(std::vector<FunctionFactory*>& factories);  // abs .. tan
void AppendTextFunctions(std::vector<FunctionFactory*>& factories);     // Concat, format
void AppendGeometryFunctions(std::vector<FunctionFactory*>& factories); // Length, Point_X, Point_Y
void AppendTimeFunctions(std::vector<FunctionFactory*>& factories);     // strftime
}  // namespace ExprEval
