// c_WzShpConnection: a connection over one shapefile set (.shp/.shx geometry,
// .dbf attributes, .prj and .cpg side files), served as a one-table store.
//
// The connection owns its shapelib handles and the class definitions it
// describes (one per table name, kept for its life). Statements it creates
// belong to the caller and use its handles; they must be deleted before the
// connection. One thread at a time.
#pragma once

#include <wzdb/frame/c_WzDbConnection.h>

#include <shapefil.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class c_WzShpConnection : public c_WzDbConnection
{
public:
  // Reads "file" and "readonly" and derives the side-file paths; opens
  // nothing (the provider calls OpenFiles).
  c_WzShpConnection(const c_WzKeyValue& keys, const c_WzDbConnPool* pool);
  ~c_WzShpConnection() override;

  c_WzDbStatement* CreateStatement_Select(const char* table) const override;
  c_WzDbStatement* CreateStatement_Insert(const char* table) const override;
  c_WzDbStatement* CreateStatement_Update(const char* table) const override;
  c_WzDbStatement* CreateStatement_Delete(const char* table) const override;
  // A statement that holds the text and can be neither prepared nor executed.
  c_WzDbStatement* CreateStatement_Sql(const char* sql) const override;

  // Closes the open files and creates a new, empty file set from the
  // definition: the shape and index files when it has a geometry column
  // (false when no shape type fits it), the .prj from the "prjinfo" key,
  // the DBF with one field per column that has a DBF form, in UTF-8 with its
  // .cpg. The new files stay open. False when nothing could be created.
  bool CreateTable(c_WzDbClassDefinition& def) const override;
  // Closes the files and deletes every file of the set; true.
  bool DeleteTable(const char* table) const override;
  // Not supported: null.
  const c_WzDbClassDefinition* AddColumn(const char* table, c_WzDbProperty* prop) const override;
  // Not supported: value 0 and e_Error.
  e_ExecuteResult Execute_Sequence_NextVal(const char* sequence, long long& value) const override;
  // The definition of the file set under the name `table` (the layer name
  // when null), owned by the connection; null when no file is open.
  const c_WzDbClassDefinition* DescribeWzDbClass(const char* table) const override;
  // The shape file's record count; -1 without a definition or shape file.
  long long GetFeatureCount(const c_WzDbClassDefinition* def) const override;

  // Tables, indexes and spatial indexes are not managed here: false.
  bool IsTableExists(const std::string& table) const override;
  bool CheckMissingRtreeTriggers() const override;
  bool CreateSpatialIndex(const c_WzDbClassDefinition* def,
                          const c_WzDbProperty* prop) const override;
  bool DropSpatialIndex(const c_WzDbClassDefinition* def,
                        const c_WzDbProperty* prop) const override;
  bool IsSpatialIndex(const c_WzDbClassDefinition* def, const c_WzDbProperty* prop) const override;
  bool RebuildSpatialIndex(const c_WzDbClassDefinition* def,
                           const c_WzDbProperty* prop) const override;
  bool PopulateSpatialIndex(const c_WzDbClassDefinition* def, const c_WzDbProperty* prop,
                            const char* text) const override;
  using c_WzDbConnection::CreateIndex;
  bool CreateIndex(const c_WzDbClassDefinition* def, const c_wzdbPropVector* columns,
                   const std::string& indexName, bool unique) const override;
  bool IsIndex(const c_WzDbClassDefinition* def, const std::string& indexName) const override;
  bool DropIndex(const c_WzDbClassDefinition* def, const std::string& indexName) const override;

  // (Re)opens the shape file and the DBF ("rb" when read-only, else "r+b");
  // true when at least one of them opened.
  bool OpenFiles() const;
  void CloseFiles() const;
  // Record counts of the open files; 0 when not open.
  int GetShpRecordCount() const;
  int GetDbfRecordCount() const;

  bool IsReadOnly() const { return m_ReadOnly; }
  SHPHandle GetShpHandle() const { return m_Shp; }
  DBFHandle GetDbfHandle() const { return m_Dbf; }
  const std::string& GetLayerName() const { return m_LayerName; }
  const std::string& GetShpPath() const { return m_ShpPath; }
  const std::string& GetDbfPath() const { return m_DbfPath; }
  const std::string& GetShxPath() const { return m_ShxPath; }
  const std::string& GetIdxPath() const { return m_IdxPath; }
  const std::string& GetCpgPath() const { return m_CpgPath; }
  const std::string& GetPrjPath() const { return m_PrjPath; }

  // The projection text of a .prj file: its lines joined without their line
  // ends, stopping at the first line longer than 8096 characters (which is
  // left out); empty when the file is missing.
  static std::string ReadPrjFile(const std::string& path);

protected:
  void BeforeDeleteFromConnPool() override;
  void CloseInternal() const override;

private:
  bool m_ReadOnly;
  std::string m_LayerName;
  std::string m_ShpPath;
  std::string m_DbfPath;
  std::string m_ShxPath;
  std::string m_IdxPath;
  std::string m_CpgPath;
  std::string m_PrjPath;
  mutable SHPHandle m_Shp;
  mutable DBFHandle m_Dbf;
  mutable std::vector<std::pair<std::string, std::unique_ptr<c_WzDbClassDefinition>>> m_Classes;
};
