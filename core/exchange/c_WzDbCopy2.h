// c_WzDbCopy2: copies the rows of any reader (a provider's select, the
// in-memory reader, an XML feature set) into a table of a destination
// connection through one insert statement bound to the reader.
// c_WzDbCopy2::c_CopyDesc describes one such job: source and destination,
// which source column feeds which destination column, a geometry-kind
// filter, a coordinate transformation and a geometry callback for chosen
// columns, code-page conversion of texts, merge settings, a row count and a
// progress callback that can cancel.
//
// A run: configure the description, Copy_Prepare (makes and prepares the
// insert statement), Copy_Exec once or in slices, Copy_Finish (releases the
// statement); Copy does the three. The engine opens no transaction; each
// accepted row is one Execute of the insert statement. Everything runs on the
// caller's thread; a description, its source and its destination are used by
// one thread for the whole run.
#pragma once

#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <memory>
#include <string>
#include <vector>

class c_WzDbClassDefinition;
class c_WzDbConnection;
class c_WzDbPropertyValueVector;
class c_WzDbReader;

class WZDB_API c_WzDbCopy2
{
public:
  // One column mapping. The properties are borrowed from class definitions
  // that must outlive the description's use.
  struct s_columnpair
  {
    const c_WzDbProperty* m_SourceProp;
    int m_SourceReaderIndex;  // -1 until GetReaderIndexes resolves it
    const c_WzDbProperty* m_DestProp;
  };

  class c_CopyDesc;
  // Called between rows; false cancels the run.
  typedef bool (*t_ProgressCallback)(c_CopyDesc* desc, void* userData);

  class WZDB_API c_CopyDesc
  {
  public:
    enum e_MergeAction : int
    {
      e_MergeNone = 0,       // plain insert of every accepted row
      e_MergeInsertNew = 1,  // the statement is told to keep rows that exist
      e_MergeUpdate = 2      // the statement is told to update rows that exist
    };

    // Counters of the last run, reset by Copy_Prepare.
    int m_RowsRead;      // rows taken from the source and not cancelled
    int m_RowsUpdated;   // kept for callers; the engine does not raise it
    int m_RowsInserted;  // rows whose Execute answered e_Done
    // Rows the geometry-kind filter passed over.
    int m_RowsFiltered;
    // Rows that were not stored because a statement call threw or Execute
    // answered e_Error, and the first such failure: the statement's
    // GetLastErrCode / GetLastErrMessage, or -1 and the exception's text.
    int m_RowsRefused;
    int m_FirstErrCode;
    std::string m_FirstErrMessage;

    // Defaults: no source or destination, no column pairs, no merge, no
    // geometry filter, code pages 65001 both, count to copy -1 (all rows),
    // no callbacks, counters 0.
    c_CopyDesc();
    // Finalises and deletes the insert statement, deletes the column pairs
    // and the bind vector.
    ~c_CopyDesc();
    // Copies are deep: the settings, counters, new column pairs and a new
    // bind vector (its bindings share their coordinate transforms). A copy
    // holds no insert statement and is not prepared: the statement belongs
    // to the run of the description that made it.
    c_CopyDesc(const c_CopyDesc& other);
    c_CopyDesc& operator=(const c_CopyDesc& other);

    // The source reader (borrowed; it must outlive the run).
    void SetSource(c_WzDbReader* source);
    c_WzDbReader* GetSource() const { return m_Source; }
    // The destination connection and table (borrowed).
    void SetDestination(const c_WzDbConnection* connection, const c_WzDbClassDefinition* classDef);
    const c_WzDbConnection* GetDestConnection() const { return m_DestConnection; }
    const c_WzDbClassDefinition* GetDestClass() const { return m_DestClass; }

    // Column pairs. AddColumnPair replaces the source of the pair whose
    // destination has the same name (ignoring case), or appends a pair; a
    // null destination is ignored, a null source means "the source column
    // of the destination's name".
    void AddColumnPair(const c_WzDbProperty* source, const c_WzDbProperty* dest);
    // AddColumnPair for each destination property, in column order, that has
    // a source property of the same name (ignoring case).
    void AddEqualColumnNames(const c_WzDbClassDefinition* source,
                             const c_WzDbClassDefinition* dest);
    // Removes and deletes the first pair with that destination name.
    bool RemoveColumnPair_Destination(const char* destName);
    int GetColumnPairCount() const { return static_cast<int>(m_Pairs.size()); }
    // Fields of the pair at `index`; std::out_of_range for a bad index.
    const c_WzDbProperty* GetSourcePropDef(int index) const;
    const c_WzDbProperty* GetDestPropDef(int index) const;
    int GetSourceReaderIndex(int index) const;
    // The source property of the pair whose destination name matches
    // (ignoring case), or null.
    const c_WzDbProperty* GetSourcePropDefForDestination(const char* destName) const;
    const c_WzDbProperty* IsDestColumnPair(const char* destName) const;
    bool IsDestColumn(const char* destName) const;
    // Resolves each pair's reader index: by the source property's name, else
    // by the destination's. True when every pair got an index.
    bool GetReaderIndexes(c_WzDbReader* reader);

    // Merge settings, handed to the insert statement as its upsert settings.
    void SetMergeAction(e_MergeAction action, const std::string& keyColumn);
    void SetNoMerge();
    e_MergeAction GetMergeAction() const { return m_MergeAction; }
    const std::string& GetMergeKeyColumn() const { return m_MergeKeyColumn; }
    bool IsMergeCheck_old() const { return false; }

    // Copy only rows whose geometry in `column` is of the kind (points,
    // curves or surfaces, single or multi); e_GeomAny or a null column: no
    // filter.
    void SetGeomTypeFilter(c_WzDbProperty::e_WzSingleGeomType kind, const char* column);
    c_WzDbProperty::e_WzSingleGeomType GetGeomTypeFilter() const { return m_GeomFilter; }

    // Stored and copied; the engine does not use it. True.
    bool SetInsertSpatialIndex(bool insert);
    bool GetInsertSpatialIndex() const { return m_InsertSpatialIndex; }

    // `callback` is called with `userData` before a row when more than
    // `interval` rows were taken since the last call (interval 0: before the
    // second row and every row after it). True.
    bool SetProgressCallback(t_ProgressCallback callback, void* userData, long long interval);
    // The progress callback ended the last run.
    bool IsCancelled() const { return m_Cancelled; }

    // The geometry of the pair sourceColumn -> destColumn goes through
    // `callback` before it is stored; a callback that answers false keeps
    // the row out (counted as refused). Null texts empty the names.
    void SetGeomTransfromCallback(const char* sourceColumn, const char* destColumn,
                                  c_WzDbBindProperty::t_GeomTransfromCallback callback,
                                  void* userData);
    // The geometry of the pair sourceColumn -> destColumn is transformed
    // from `sourceSrs` to `destSrs` (PROJ texts) by the destination. Null
    // texts empty the fields.
    void SetCsTransform(const char* sourceColumn, const char* sourceSrs, const char* destColumn,
                        const char* destSrs);

    // Texts taken from the source are converted from code page `from` to
    // `to` by the insert statement.
    void SetCodePageConversion(unsigned int from, unsigned int to);
    void GetCodePageConversion(unsigned int& from, unsigned int& to) const;
    // Sets both code pages back to 65001; false.
    bool CheckCodepageConversion();

    // Rows Copy takes; -1: all.
    void SetCountToCopy(long long count) { m_CountToCopy = count; }
    long long GetCountToCopy() const { return m_CountToCopy; }
    // The caller has moved the source to the first row to copy: each
    // Copy_Exec starts with the row the source is on instead of reading the
    // next one. A caller that copies in slices sets it back to false after
    // the first slice.
    void SetReadNextDone(bool done) { m_ReadNextDone = done; }
    bool GetReadNextDone() const { return m_ReadNextDone; }

    bool IsPrepared() const { return m_Prepared; }
    // The column binds of the insert statement (owned by the description).
    const c_WzDbBindPropertyVector& GetBinds() const { return *m_Binds; }
    // The insert statement of the prepared run, or null.
    c_WzDbStatement* GetStatement() const { return m_Statement.f(); }

  private:
    friend class c_WzDbCopy2;

    void CopyFrom(const c_CopyDesc& other);
    void ClearPairs();
    int FindPair(const char* destName) const;
    // Keeps the first failure of the run; `refused` counts the row as
    // refused.
    void RecordFailure(int code, const char* message, bool refused);

    bool m_Prepared;
    e_MergeAction m_MergeAction;
    std::string m_MergeKeyColumn;
    c_WzDbProperty::e_WzSingleGeomType m_GeomFilter;
    std::string m_GeomFilterColumn;
    std::vector<s_columnpair*> m_Pairs;  // owned
    c_WzDbReader* m_Source;
    const c_WzDbConnection* m_DestConnection;
    const c_WzDbClassDefinition* m_DestClass;
    bool m_InsertSpatialIndex;
    unsigned int m_SourceCodePage;
    unsigned int m_DestCodePage;
    std::string m_CsSourceColumn;
    std::string m_CsSourceSrs;
    std::string m_CsDestColumn;
    std::string m_CsDestSrs;
    std::string m_GeomCallbackSource;
    std::string m_GeomCallbackDest;
    c_WzDbBindProperty::t_GeomTransfromCallback m_GeomCallback;
    void* m_GeomCallbackData;
    t_ProgressCallback m_ProgressCallback;
    void* m_ProgressData;
    long long m_ProgressInterval;
    bool m_Cancelled;
    long long m_CountToCopy;
    bool m_ReadNextDone;
    int m_GeomFilterIndex;  // -2 while not looked up
    int m_RowsSinceProgress;
    unsigned int m_RunSourceCodePage;
    unsigned int m_RunDestCodePage;
    c_WzDbStatementScope m_Statement;
    std::unique_ptr<c_WzDbBindPropertyVector> m_Binds;
    // The binding whose geometry goes through the callback in this run (-1
    // when none) and how it read its source column before the run.
    int m_CallbackBind;
    std::string m_CallbackBindSourceName;
    const c_WzDbProperty* m_CallbackBindSourceProp;
    c_WzDbValue m_CallbackValue;
    bool m_HasFirstErr;
  };

  // Copy_Prepare; when it succeeds, Copy_Exec with the description's count
  // to copy and Copy_Finish. False when the preparation failed.
  static bool Copy(c_CopyDesc& desc, const c_WzDbBindPropertyVector* extraBinds);
  // Builds the bind vector (the column pairs, or every destination column
  // the source reader knows by name; bindings of an earlier run are reused
  // and look their source column up again), attaches the transformation and
  // the callback, appends `extraBinds` (may be null), creates and prepares
  // the insert statement, and resets the counters and the cancelled flag.
  // False, with the reason in m_FirstErrMessage where there is one, without
  // source, destination connection or class, when a coordinate system text
  // cannot be read, when the transformation or the callback names a column
  // pair that has no binding, or when the connection makes no insert
  // statement.
  static bool Copy_Prepare(c_CopyDesc& desc, const c_WzDbBindPropertyVector* extraBinds);
  // Takes up to `count` rows (all when negative) from the source and inserts
  // those the filter accepts. Returns the rows taken (filtered, refused and
  // a cancelled row included); -1 when the description is not prepared.
  static int Copy_Exec(c_CopyDesc& desc, long long count);
  // Finalises and deletes the insert statement; the bindings and pairs stay
  // for a later run. True.
  static bool Copy_Finish(c_CopyDesc& desc);

protected:
  // For callers that drive the rows themselves: `out` receives, for each
  // pair with a resolved reader index, a copy binding holding the reader's
  // value of that column (null for a null column). Returns the pairs used.
  static int GetSourcePropValues(c_WzDbReader* reader, c_CopyDesc& desc,
                                 c_WzDbBindPropertyVector& out);
  // For each binding of `binds` whose destination has a pair with a resolved
  // reader index, the binding of `out` for that destination holds a copy of
  // the reader's value. Returns 0.
  static int GetSourcePropValues(c_WzDbReader* reader, const c_WzDbBindPropertyVector* binds,
                                 c_CopyDesc& desc, c_WzDbBindPropertyVector& out);
  // Whether any entry's value is null.
  static bool IsAnyNull(const c_WzDbPropertyValueVector& values);
  // False for a null column; otherwise the column's GetInt64 and true.
  static bool GetInt64(c_WzDbReader* reader, int index, long long& value);

private:
  static bool PassesGeomFilter(c_CopyDesc& desc);
  static bool ApplyGeomCallback(c_CopyDesc& desc);
  static void CopyRow(c_CopyDesc& desc);
  static void RestoreCallbackBind(c_CopyDesc& desc);
  static bool AttachTransforms(c_CopyDesc& desc);
};
