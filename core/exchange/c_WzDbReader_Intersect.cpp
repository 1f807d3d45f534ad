// The intersect-filter reader: a prepared filter tested against each row of
// a wrapped reader.
#include "c_WzDbReader_Intersect.h"

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>

// The filter's bytes are held in m_Filter and prepared once; the box shortcut is switched on only
// when preparing succeeded and the filter's envelope could be read into m_FilterBox as minimum X,
// maximum X, minimum Y, maximum Y.
c_WzDbReader_Intersect::c_WzDbReader_Intersect(const c_WzDbReader* reader, int geometryIndex,
                                               const c_Fgf& filter)
    : m_Reader(reader),
      m_GeometryIndex(geometryIndex),
      m_HasFilterBox(false),
      m_FilterBox{0, 0, 0, 0},
      m_Intersect(true),
      m_ReturnNullGeom(false)
{
  m_Filter.SetFgf(filter);
  m_Prepared.Prepare(m_Filter);
  // GetEnvelope gives null for empty shapes or malformed bytes; such a filter keeps m_HasFilterBox
  // false, so every row goes to the prepared predicate.
  m_HasFilterBox = m_Prepared.IsPrepared() &&
                   c_FgfRead::GetEnvelope(m_Filter.GetFgf_data(), m_Filter.GetFgf_count(),
                                          m_FilterBox[0], m_FilterBox[1], m_FilterBox[2],
                                          m_FilterBox[3]) != nullptr;
}

c_WzDbReader_Intersect::~c_WzDbReader_Intersect()
{
  // The prepared filter belongs to the thread's GEOS context, so it is released here, on the
  // destroying thread.
  m_Prepared.Clear();
}

void c_WzDbReader_Intersect::SetIntersctOrNot(bool intersect)
{
  // The mode applies from the next ReadNext on; the current row is not tested again.
  m_Intersect = intersect;
}

void c_WzDbReader_Intersect::SetReturnNullGeom(bool pass)
{
  m_ReturnNullGeom = pass;
}

bool c_WzDbReader_Intersect::Passes() const
{
  // A null geometry column is decided by m_ReturnNullGeom alone, in either intersect mode.
  if (m_Reader->IsNull(m_GeometryIndex))
    return m_ReturnNullGeom;
  const c_WzDbGeometry* geometry = m_Reader->GetGeometry(m_GeometryIndex);
  // A column that is not null but yields no geometry object is skipped in both modes.
  if (!geometry)
    return false;
  // With m_Intersect false, a disjoint row gives false == false and passes; an intersecting row
  // gives true == false and is skipped.
  return Intersects(*geometry) == m_Intersect;
}

bool c_WzDbReader_Intersect::Intersects(const c_WzDbGeometry& geometry) const
{
  // Shapes whose box lies apart from the filter's cannot intersect it: they
  // are decided without building them for GEOS. Boxes that cannot be had
  // (empty shapes, malformed bytes) or hold NaN go to GEOS.
  double box[4];
  // Example: filter box X 0..10, Y 0..10, row box X 20..30: box[0] 20 > 10, so the row is rejected
  // without GEOS. A row with maximum X exactly 0 is not below 0, so touching shapes reach GEOS.
  // NaN fails every comparison and falls through as well.
  if (m_HasFilterBox &&
      c_FgfRead::GetEnvelope(geometry.GetFgf_data(), geometry.GetFgf_count(), box[0], box[1],
                             box[2], box[3]) &&
      (box[1] < m_FilterBox[0] || box[0] > m_FilterBox[1] || box[3] < m_FilterBox[2] ||
       box[2] > m_FilterBox[3]))
    return false;
  return m_Prepared.Intersect(geometry);
}

bool c_WzDbReader_Intersect::ReadNext() const
{
  if (!m_Reader)
    return false;
  // Rows that fail are consumed from the wrapped reader; when it runs out, it stays past its end
  // and false is returned.
  while (m_Reader->ReadNext())
    if (Passes())
      return true;
  return false;
}

// ---- forwarded to the wrapped reader ----

long long c_WzDbReader_Intersect::GetDataEpochTime() const
{
  // Each forwarded getter answers for the wrapped reader's current row, the last one ReadNext let
  // pass. Without a wrapped reader, each getter gives its empty answer.
  return m_Reader ? m_Reader->GetDataEpochTime() : 0;
}

tvkapi::c_TvkTable* c_WzDbReader_Intersect::GetExtraInfo_TvkTable() const
{
  return m_Reader ? m_Reader->GetExtraInfo_TvkTable() : nullptr;
}

int c_WzDbReader_Intersect::GetPropertyIndex(const std::string& name) const
{
  return m_Reader ? m_Reader->GetPropertyIndex(name) : -1;
}

int c_WzDbReader_Intersect::GetPropertyIndex(const char* name) const
{
  return m_Reader ? m_Reader->GetPropertyIndex(name) : -1;
}

int c_WzDbReader_Intersect::GetPropertyCount() const
{
  return m_Reader ? m_Reader->GetPropertyCount() : 0;
}

const char* c_WzDbReader_Intersect::GetPropertyName(int i) const
{
  return m_Reader ? m_Reader->GetPropertyName(i) : nullptr;
}

c_WzDbValue::e_WzDbValueType c_WzDbReader_Intersect::GetColumnType(int i) const
{
  return m_Reader ? m_Reader->GetColumnType(i) : c_WzDbValue::e_Null;
}

c_WzDbValue::e_WzDbValueType c_WzDbReader_Intersect::GetValueType(int i) const
{
  return m_Reader ? m_Reader->GetValueType(i) : c_WzDbValue::e_Null;
}

const char* c_WzDbReader_Intersect::GetColumnTableName(int i) const
{
  return m_Reader ? m_Reader->GetColumnTableName(i) : nullptr;
}

const char* c_WzDbReader_Intersect::GetColumnOriginName(int i) const
{
  return m_Reader ? m_Reader->GetColumnOriginName(i) : nullptr;
}

bool c_WzDbReader_Intersect::CloseReader() const
{
  return m_Reader ? m_Reader->CloseReader() : true;
}

bool c_WzDbReader_Intersect::IsNull(int i) const
{
  // Without a wrapped reader, every column counts as null.
  return m_Reader ? m_Reader->IsNull(i) : true;
}

const c_WzDbDateTime* c_WzDbReader_Intersect::GetDateTime(int i) const
{
  return m_Reader ? m_Reader->GetDateTime(i) : nullptr;
}

const char* c_WzDbReader_Intersect::GetDateTimeText(int i) const
{
  return m_Reader ? m_Reader->GetDateTimeText(i) : nullptr;
}

double c_WzDbReader_Intersect::GetDouble(int i) const
{
  return m_Reader ? m_Reader->GetDouble(i) : 0;
}

long long c_WzDbReader_Intersect::GetInt64(int i) const
{
  return m_Reader ? m_Reader->GetInt64(i) : 0;
}

int c_WzDbReader_Intersect::GetInt32(int i) const
{
  return m_Reader ? m_Reader->GetInt32(i) : 0;
}

const wchar_t* c_WzDbReader_Intersect::GetStringU16(int i) const
{
  return m_Reader ? m_Reader->GetStringU16(i) : nullptr;
}

const char* c_WzDbReader_Intersect::GetStringU8(int i) const
{
  return m_Reader ? m_Reader->GetStringU8(i) : nullptr;
}

const void* c_WzDbReader_Intersect::GetBlob(int i, unsigned int& size) const
{
  return m_Reader ? m_Reader->GetBlob(i, size) : nullptr;
}

const c_WzDbGeometry* c_WzDbReader_Intersect::GetGeometry(int i) const
{
  return m_Reader ? m_Reader->GetGeometry(i) : nullptr;
}

const char* c_WzDbReader_Intersect::GetGeometryFgf(int i, int& size) const
{
  return m_Reader ? m_Reader->GetGeometryFgf(i, size) : nullptr;
}
