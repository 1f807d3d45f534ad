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
  // Error codes of GetLastErrCode (0: the last operation succeeded).
  enum e_ErrorCode
  {
    e_ErrNone = 0,
    e_ErrOpen = 1,     // a file of the set exists but cannot be read
    e_ErrCreate = 2,   // CreateTable could not make the file set
    e_ErrExists = 3,   // CreateTable found a file set in the way
    e_ErrDelete = 4,   // DeleteTable could not remove a file
    e_ErrLibrary = 5,  // the shapelib in use is not the one this was written for
    e_ErrNoFiles = 6   // no file of the set could be opened
  };

  // Reads "file", "readonly" and "utf8" and derives the side-file paths;
  // opens nothing (the provider calls OpenFiles). "utf8" (true, 1 or yes in
  // any letter case) puts the connection in UTF-8 mode: texts are read from
  // the set's code page into UTF-8 and written from UTF-8 into it, and
  // described definitions carry code page "65001". Without it texts are the
  // stored bytes and definitions carry the set's own code page.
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
  // .cpg. Field names longer than the format's 10 bytes are shortened and
  // made unique; bindings by the column's full name reach the shortened
  // field through this connection. Doubles get N fields of width 24 with 15
  // decimals unless the column gives its own length and precision. All or
  // nothing: when a file cannot be made, what was made is removed and the
  // answer is false (GetLastErrMessage says why); an existing set is not
  // replaced (false). The new files stay open.
  bool CreateTable(c_WzDbClassDefinition& def) const override;
  // Closes the files and deletes every file of the set, whatever the letter
  // case of their names: .shp .shx .dbf .prj .cpg .idx and the spatial
  // index files .sbn .sbx .qix .shp.xml. False when one could not be removed.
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
  // true when at least one of them opened. A shape file whose .shx is
  // missing or unusable is opened with record offsets found by walking it
  // (in memory; a writable connection writes the rebuilt .shx when it
  // changes the set). A file that exists but cannot be opened, or a DBF
  // that holds fewer records than its header announces, is reported
  // through GetLastErrCode/GetLastErrMessage.
  bool OpenFiles() const;
  void CloseFiles() const;
  // Record counts of the open files; 0 when not open.
  int GetShpRecordCount() const;
  int GetDbfRecordCount() const;

  bool IsReadOnly() const { return m_ReadOnly; }
  bool IsUtf8Mode() const { return m_Utf8; }
  // The Windows code page of the DBF's texts (from the .cpg file or the
  // language driver id), 0 when unknown; and the designation as stored.
  int GetDbfCodePage() const { return m_DbfCodePage; }
  const std::string& GetDbfCodePageText() const { return m_DbfCodePageText; }
  // Records the DBF header announces that its file does not hold.
  long long GetDbfMissingRecords() const { return m_DbfMissingRecords; }
  // The DBF field a column name reaches: a field of that name (ignoring
  // letter case) or the field CreateTable shortened that name into; -1.
  int FindDbfField(const char* name) const;
  // Whether CreateTable stored the column `name` under a shorter name.
  bool IsShortenedName(const char* name) const;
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
  bool CreateFileSet(c_WzDbClassDefinition& def, std::vector<std::string>& made) const;
  void RecordOpenProblems(const std::string& messages) const;

  bool m_ReadOnly;
  bool m_Utf8;
  std::string m_LayerName;
  std::string m_ShpPath;
  std::string m_DbfPath;
  std::string m_ShxPath;
  std::string m_IdxPath;
  std::string m_CpgPath;
  std::string m_PrjPath;
  mutable SHPHandle m_Shp;
  mutable DBFHandle m_Dbf;
  // Set by OpenFiles: a file of the set that exists but could not be opened
  // (the set is then not described), the DBF's code page, missing records.
  mutable bool m_Unreadable;
  mutable int m_DbfCodePage;
  mutable std::string m_DbfCodePageText;
  mutable long long m_DbfMissingRecords;
  // Property names CreateTable stored under a shorter field name.
  mutable std::vector<std::pair<std::string, int>> m_ShortenedNames;
  mutable std::vector<std::pair<std::string, std::unique_ptr<c_WzDbClassDefinition>>> m_Classes;
};
