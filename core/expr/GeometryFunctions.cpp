// The geometry functions: Length (GEOS length, perimeter for polygons) and
// Point_X / Point_Y (the first position of a simple geometry). Each gives
// e_Double, or e_Null for anything that is not such a geometry.
#include "internal/DefaultFunctions.h"
#include "internal/FunctionFactoryOf.h"

#include <wzdb/geometry/c_WzDbGeometry.h>

namespace ExprEval
{
namespace
{
class length_FunctionNode : public FunctionNode
{
public:
  explicit length_FunctionNode(Expression* e) : FunctionNode(e, 1, 1, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    const c_WzDbValue& v = EvaluateArgument(0);
    double length = 0.0;
    if (v.GetValueType() == c_WzDbValue::e_Geometry && v.GetGeometry().IsSet() &&
        v.GetGeometry().GetLength(length))
      m_Value.SetDouble(length);
    else
      m_Value.SetNull();
    return m_Value;
  }
};

// A Point, LineString, one-ring Polygon or MultiPoint, or a MultiGeometry
// whose one member is such; ordinate 0 is X, 1 is Y.
template <int Ordinate>
class c_FirstPointNode : public FunctionNode
{
public:
  explicit c_FirstPointNode(Expression* e) : FunctionNode(e, 1, 1, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    m_Value.SetNull();
    const c_WzDbValue& v = EvaluateArgument(0);
    if (v.GetValueType() != c_WzDbValue::e_Geometry)
      return m_Value;
    const c_Fgf& fgf = v.GetGeometry().GetFgf();
    double x = 0.0;
    double y = 0.0;
    if (fgf.GetSimpleGeom_PointCount() >= 1 && fgf.GetSimpleGeom_FirstPoint(x, y))
      m_Value.SetDouble(Ordinate == 0 ? x : y);
    return m_Value;
  }
};

using point_x_FunctionNode = c_FirstPointNode<0>;
using point_y_FunctionNode = c_FirstPointNode<1>;

EXPREVAL_FUNCTION_FACTORY(length, "Length")
EXPREVAL_FUNCTION_FACTORY(point_x, "Point_X")
EXPREVAL_FUNCTION_FACTORY(point_y, "Point_Y")
}  // namespace

void AppendGeometryFunctions(std::vector<FunctionFactory*>& factories)
{
  factories.push_back(new length_FunctionFactory);
  factories.push_back(new point_x_FunctionFactory);
  factories.push_back(new point_y_FunctionFactory);
}
}  // namespace ExprEval
