// The calling thread's GEOS context and owning holders for GEOS objects.
//
// Every thread that uses GEOS gets its own reentrant context, made on its
// first call of WzGeosContext(); notices and errors go to a handler that
// formats them into a bounded buffer and drops them (the library writes no
// log). A context ends when its thread ends, or, for threads still alive,
// when the library is unloaded (WzGeosReleaseAllContexts); no other thread
// may use GEOS through the library while that runs.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <geos_c.h>

// This thread's context; null only when GEOS cannot make one.
WZDB_API GEOSContextHandle_t WzGeosContext();
// Finishes every live context; a thread that calls WzGeosContext() later
// gets a new one.
WZDB_API void WzGeosReleaseAllContexts();
// The number of live contexts (for tests).
WZDB_API int WzGeosLiveContextCount();

// Owns one GEOS object of a context and destroys it with `Destroy`.
template <class T, void (*Destroy)(GEOSContextHandle_t, T*)>
class c_GeosHandle
{
public:
  c_GeosHandle(GEOSContextHandle_t context, T* object) : m_Context(context), m_Object(object) {}
  c_GeosHandle(const c_GeosHandle&) = delete;
  c_GeosHandle& operator=(const c_GeosHandle&) = delete;
  ~c_GeosHandle() { reset(); }

  T* get() const { return m_Object; }
  explicit operator bool() const { return m_Object != nullptr; }
  // Gives up ownership.
  T* release()
  {
    T* object = m_Object;
    m_Object = nullptr;
    return object;
  }
  void reset(T* object = nullptr)
  {
    if (m_Object)
      Destroy(m_Context, m_Object);
    m_Object = object;
  }

private:
  GEOSContextHandle_t m_Context;
  T* m_Object;
};

using c_GeosGeometry = c_GeosHandle<GEOSGeometry, GEOSGeom_destroy_r>;
using c_GeosWktReader = c_GeosHandle<GEOSWKTReader, GEOSWKTReader_destroy_r>;
using c_GeosWktWriter = c_GeosHandle<GEOSWKTWriter, GEOSWKTWriter_destroy_r>;
using c_GeosWkbReader = c_GeosHandle<GEOSWKBReader, GEOSWKBReader_destroy_r>;
using c_GeosWkbWriter = c_GeosHandle<GEOSWKBWriter, GEOSWKBWriter_destroy_r>;
using c_GeosPrepared = c_GeosHandle<const GEOSPreparedGeometry, GEOSPreparedGeom_destroy_r>;
