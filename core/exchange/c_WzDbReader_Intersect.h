// c_WzDbReader_Intersect: a reader that passes on the rows of another reader
// whose geometry in one column intersects a filter geometry (or, on request,
// does not). The filter is prepared once, so each row costs one prepared
// intersection test (GEOS, 2D, boundaries included: touching intersects).
//
// The wrapped reader is borrowed: it must outlive the wrapper, which never
// deletes it (CloseReader is forwarded). The wrapper has no position of its
// own; every getter answers for the wrapped reader's current row. Without a
// wrapped reader it has no rows and no columns. One thread at a time (the
// prepared filter belongs to the thread's GEOS context). A row whose X/Y box
// lies apart from the filter's is decided without GEOS: such shapes cannot
// intersect, so the answers are the prepared predicate's all the same.
#pragma once

#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/platform/WzExport.h>

class c_Fgf;

class WZDB_API c_WzDbReader_Intersect : public c_WzDbReader
{
public:
  // Copies and prepares the filter; passes intersecting rows and skips rows
  // whose geometry is null. A filter that cannot be prepared intersects
  // nothing.
  c_WzDbReader_Intersect(const c_WzDbReader* reader, int geometryIndex, const c_Fgf& filter);
  ~c_WzDbReader_Intersect() override;

  // true: pass rows that intersect the filter (the default); false: rows
  // that do not. Rows without a geometry object are skipped in both modes; a
  // geometry GEOS cannot read counts as not intersecting.
  void SetIntersctOrNot(bool intersect);
  // Whether rows whose geometry column is null are passed (default false).
  void SetReturnNullGeom(bool pass);

  // Advances the wrapped reader to the next row that passes; false when it
  // runs out.
  bool ReadNext() const override;

  long long GetDataEpochTime() const override;
  tvkapi::c_TvkTable* GetExtraInfo_TvkTable() const override;
  int GetPropertyIndex(const std::string& name) const override;
  int GetPropertyIndex(const char* name) const override;
  int GetPropertyCount() const override;
  const char* GetPropertyName(int i) const override;
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override;
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override;
  const char* GetColumnTableName(int i) const override;
  const char* GetColumnOriginName(int i) const override;
  bool CloseReader() const override;
  bool IsNull(int i) const override;
  const c_WzDbDateTime* GetDateTime(int i) const override;
  const char* GetDateTimeText(int i) const override;
  double GetDouble(int i) const override;
  long long GetInt64(int i) const override;
  int GetInt32(int i) const override;
  const wchar_t* GetStringU16(int i) const override;
  const char* GetStringU8(int i) const override;
  const void* GetBlob(int i, unsigned int& size) const override;
  const c_WzDbGeometry* GetGeometry(int i) const override;
  const char* GetGeometryFgf(int i, int& size) const override;

private:
  // Whether the wrapped reader's current row passes.
  bool Passes() const;
  // The prepared predicate, after the box test.
  bool Intersects(const c_WzDbGeometry& geometry) const;

  const c_WzDbReader* m_Reader;  // not owned
  int m_GeometryIndex;
  c_WzDbGeometry m_Filter;  // the private copy of the filter's FGF
  c_WzDbGeometry_Prepared m_Prepared;
  bool m_HasFilterBox;
  double m_FilterBox[4];  // minimum X, maximum X, minimum Y, maximum Y
  bool m_Intersect;
  bool m_ReturnNullGeom;
};
