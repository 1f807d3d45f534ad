// c_WzCsTransform on PROJ: one context per object, the two systems and the
// operation between them with longitude/easting first, and strided in-place
// transformation of the position runs of FGF bytes.
#include "c_WzCsTransform.h"

#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "internal/FgfWalk.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Positions copied through an aligned scratch array per PROJ call when the
// ordinates of a run do not lie on 8-byte boundaries.
constexpr size_t kScratchPositions = 512;

// A coordinate system from a definition. A PROJ.4 text makes a PROJ
// operation unless it says "+type=crs", so that is added; anything that is
// not a coordinate system is refused.
PJ* CreateSystem(PJ_CONTEXT* ctx, const char* definition)
{
  if (!definition || !*definition)
    return nullptr;
  std::string text(definition);
  bool proj4 = text.find("+proj=") != std::string::npos || text.find("+init=") != std::string::npos;
  if (proj4 && text.find("+type=crs") == std::string::npos)
    text += " +type=crs";
  PJ* system = proj_create(ctx, text.c_str());
  if (system && !proj_is_crs(system))
  {
    proj_destroy(system);
    system = nullptr;
  }
  return system;
}

// Every X and Y of the run is a finite number (PROJ marks a position it
// could not transform with HUGE_VAL).
bool AllFinite(const char* x, size_t n, size_t stride)
{
  for (size_t i = 0; i < n; ++i, x += stride)
    if (!std::isfinite(WzGeomBytes::LoadD(x)) || !std::isfinite(WzGeomBytes::LoadD(x + 8)))
      return false;
  return true;
}
}  // namespace

c_WzCsTransform::c_WzCsTransform() : m_Ctx(nullptr), m_Src(nullptr), m_Dst(nullptr), m_Op(nullptr) {}

c_WzCsTransform::~c_WzCsTransform() { Clear(); }

void c_WzCsTransform::ReleaseSystems()
{
  proj_destroy(m_Op);
  proj_destroy(m_Src);
  proj_destroy(m_Dst);
  m_Op = m_Src = m_Dst = nullptr;
}

void c_WzCsTransform::Clear()
{
  ReleaseSystems();
  if (m_Ctx)
    proj_context_destroy(m_Ctx);
  m_Ctx = nullptr;
}

bool c_WzCsTransform::IsSet() const { return m_Src && m_Dst; }

bool c_WzCsTransform::Set(const char* from, const char* to)
{
  ReleaseSystems();
  if (!m_Ctx)
  {
    m_Ctx = proj_context_create();
    if (!m_Ctx)
      return false;
    // The library writes no log; "+init=" definitions keep their old meaning.
    proj_log_level(m_Ctx, PJ_LOG_NONE);
    proj_context_use_proj4_init_rules(m_Ctx, 1);
  }
  m_Src = CreateSystem(m_Ctx, from);
  m_Dst = CreateSystem(m_Ctx, to);
  if (!m_Src || !m_Dst)
  {
    Clear();
    return false;
  }
  // Texts owned by the systems.
  const char* srcText = proj_as_proj_string(m_Ctx, m_Src, PJ_PROJ_4, nullptr);
  const char* dstText = proj_as_proj_string(m_Ctx, m_Dst, PJ_PROJ_4, nullptr);
  if (!srcText || !dstText || std::strcmp(srcText, dstText) == 0)
  {
    Clear();
    return false;
  }
  PJ* op = proj_create_crs_to_crs_from_pj(m_Ctx, m_Src, m_Dst, nullptr, nullptr);
  if (op)
  {
    // Longitude (or easting) first whatever order the systems declare.
    m_Op = proj_normalize_for_visualization(m_Ctx, op);
    proj_destroy(op);
  }
  if (!m_Op)
  {
    Clear();
    return false;
  }
  return true;
}

bool c_WzCsTransform::TransformRun(char* x, size_t n, size_t stride)
{
  if (n == 0)
    return true;
  bool ok = true;
  if (reinterpret_cast<uintptr_t>(x) % alignof(double) == 0 && stride % alignof(double) == 0)
  {
    double* px = reinterpret_cast<double*>(x);
    proj_errno_reset(m_Op);
    proj_trans_generic(m_Op, PJ_FWD, px, stride, n, px + 1, stride, n, nullptr, 0, 0, nullptr, 0,
                       0);
    ok = proj_errno(m_Op) == 0;
  }
  else
  {
    double scratch[2 * kScratchPositions];
    for (size_t done = 0; done < n; done += kScratchPositions)
    {
      size_t m = std::min(kScratchPositions, n - done);
      char* at = x + done * stride;
      for (size_t i = 0; i < m; ++i)
        std::memcpy(&scratch[2 * i], at + i * stride, 2 * sizeof(double));
      proj_errno_reset(m_Op);
      proj_trans_generic(m_Op, PJ_FWD, scratch, 2 * sizeof(double), m, scratch + 1,
                         2 * sizeof(double), m, nullptr, 0, 0, nullptr, 0, 0);
      ok = proj_errno(m_Op) == 0 && ok;
      for (size_t i = 0; i < m; ++i)
        std::memcpy(at + i * stride, &scratch[2 * i], 2 * sizeof(double));
    }
  }
  proj_errno_reset(m_Op);
  return ok && AllFinite(x, n, stride);
}

bool c_WzCsTransform::Transform_XY(double& x, double& y)
{
  if (!IsSet())
    return false;
  double xy[2] = {x, y};
  if (!TransformRun(reinterpret_cast<char*>(xy), 1, sizeof(xy)))
    return false;
  x = xy[0];
  y = xy[1];
  return true;
}

bool c_WzCsTransform::Transform_Envelope(c_WzDbEnvelope& env)
{
  if (!IsSet())
    return false;
  double xy[4] = {env.GetMinX(), env.GetMinY(), env.GetMaxX(), env.GetMaxY()};
  if (!TransformRun(reinterpret_cast<char*>(xy), 2, 2 * sizeof(double)))
    return false;
  bool wasSet = env.IsSet();
  env.Set(xy[0], xy[1], env.GetMinZ(), xy[2], xy[3], env.GetMaxZ());
  if (!wasSet)
    env.Clear();
  return true;
}

bool c_WzCsTransform::Transform_Fgf(char* fgf, int len)
{
  if (!fgf || len < 4)
    return true;
  int32_t type = WzGeomBytes::Load32(fgf);
  // Null and curves are left as they are. A collection of mixed kinds is
  // transformed member by member like the other kinds: left alone, its
  // coordinates would stay in the source system while the call reported
  // success.
  if (type == 0 || (type >= 10 && type <= 13))
    return true;
  if (type < 1 || type > 7 || !IsSet())
    return false;
  // The whole geometry is checked before anything is written, so malformed
  // bytes stay as they were.
  WzGeomBytes::c_Cursor check = WzFgfWalk::Bounded(fgf, len);
  if (!WzFgfWalk::Skip(check))
    return false;
  bool ok = true;
  WzGeomBytes::c_Cursor walk = WzFgfWalk::Bounded(fgf, len);
  WzFgfWalk::ForEachRun(walk, [&](const char* at, int32_t n, size_t positionSize) {
    char* run = fgf + (at - fgf);
    ok = TransformRun(run, static_cast<size_t>(n), positionSize) && ok;
  });
  return ok;
}

bool c_WzCsTransform::Transform(c_WzDbGeometry* geom)
{
  if (!geom || geom->IsNull())
    return true;
  c_Fgf& fgf = geom->GetFgf();
  return Transform_Fgf(fgf.GetFgf_data(), fgf.GetFgf_count());
}
