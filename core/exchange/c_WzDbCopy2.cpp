// The copy engine: one insert statement on the destination table, bound to
// the source reader, executed once per accepted source row.
#include "c_WzDbCopy2.h"

#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbPropertyValue.h>

#include "schema/internal/WzNameCompare.h"

#include <climits>
#include <exception>
#include <stdexcept>

namespace
{
// The code page both sides start with and fall back to; a run converts text only when its source
// and destination code pages differ.
const unsigned int kUtf8 = 65001;
// The code of failures that come from no statement: a thrown exception, a
// refused geometry callback, a set-up that cannot be made.
const int kEngineFailure = -1;

// Saturating increment: a counter already at INT_MAX stays there instead of wrapping to a negative
// count.
void Bump(int& counter)
{
  if (counter < INT_MAX)
    ++counter;
}

void AssignOrClear(std::string& field, const char* text)
{
  if (text)
    field.assign(text);
  else
    field.clear();
}

// A configured name that is empty, or a binding name that is null, never matches, so an unset
// column setting selects no binding.
bool SameName(const std::string& a, const char* b)
{
  return b && !a.empty() && WzNames::EqualsNoCase(a, b);
}

// The name a binding reads its source column by: its source column text,
// else its source property's name, else its destination's name.
const char* SourceNameOf(const c_WzDbBindProperty* bind)
{
  // The returned pointers point into the binding's own strings or its property's name, so they
  // stay valid only while the binding is unchanged.
  if (!bind->GetSourceColumnName().empty())
    return bind->GetSourceColumnName().c_str();
  if (const c_WzDbProperty* source = bind->GetSourceProperty())
    return source->GetPropNameU8().c_str();
  return bind->GetDestColumnName();
}

// Whether PROJ reads the text as a coordinate system: a transformation to
// one of two systems that differ from each other can then be set up (the
// text cannot be the same system as both).
bool IsReadableSystem(const char* text)
{
  // If the text is the same system as the longlat target, Set fails, and the Mercator target then
  // decides whether the text is readable.
  c_WzCsTransform probe;
  return probe.Set(text, "+proj=longlat +datum=WGS84 +no_defs") ||
         probe.Set(text, "+proj=merc +datum=WGS84 +units=m +no_defs");
}
}  // namespace

// ---------------------------------------------------------------------------
// c_CopyDesc

c_WzDbCopy2::c_CopyDesc::c_CopyDesc()
    : m_RowsRead(0),
      m_RowsUpdated(0),
      m_RowsInserted(0),
      m_RowsFiltered(0),
      m_RowsRefused(0),
      m_FirstErrCode(0),
      m_Prepared(false),
      m_MergeAction(e_MergeNone),
      m_GeomFilter(c_WzDbProperty::e_GeomAny),
      m_Source(nullptr),
      m_DestConnection(nullptr),
      m_DestClass(nullptr),
      m_InsertSpatialIndex(true),
      m_SourceCodePage(kUtf8),
      m_DestCodePage(kUtf8),
      m_GeomCallback(nullptr),
      m_GeomCallbackData(nullptr),
      m_ProgressCallback(nullptr),
      m_ProgressData(nullptr),
      m_ProgressInterval(0),
      m_Cancelled(false),
      m_CountToCopy(-1),
      m_ReadNextDone(false),
      m_GeomFilterIndex(-2),
      m_RowsSinceProgress(0),
      m_RunSourceCodePage(kUtf8),
      m_RunDestCodePage(kUtf8),
      m_Binds(new c_WzDbBindPropertyVector),
      m_CallbackBind(-1),
      m_CallbackBindSourceProp(nullptr),
      m_HasFirstErr(false)
{
}

// The pairs are owned raw pointers; ClearPairs deletes them.
c_WzDbCopy2::c_CopyDesc::~c_CopyDesc()
{
  // The statement goes first: it uses the bind vector until it is finalised.
  m_Statement = nullptr;
  ClearPairs();
}

// Delegating to the default constructor makes the object fully constructed first, so if CopyFrom
// throws, the destructor still runs on valid members.
c_WzDbCopy2::c_CopyDesc::c_CopyDesc(const c_CopyDesc& other) : c_CopyDesc()
{
  CopyFrom(other);
}

c_WzDbCopy2::c_CopyDesc& c_WzDbCopy2::c_CopyDesc::operator=(const c_CopyDesc& other)
{
  if (this != &other)
  {
    // The statement is dropped before CopyFrom replaces the bind vector it uses.
    m_Statement = nullptr;
    CopyFrom(other);
  }
  return *this;
}

void c_WzDbCopy2::c_CopyDesc::CopyFrom(const c_CopyDesc& other)
{
  // Everything that can throw (allocation) comes before the first change.
  std::vector<s_columnpair*> pairs;
  pairs.reserve(other.m_Pairs.size());
  std::unique_ptr<c_WzDbBindPropertyVector> binds;
  try
  {
    for (const s_columnpair* pair : other.m_Pairs)
      pairs.push_back(new s_columnpair(*pair));
    binds.reset(new c_WzDbBindPropertyVector(*other.m_Binds));
  }
  catch (...)
  {
    for (s_columnpair* pair : pairs)
      delete pair;
    throw;
  }
  // Nothing below can throw. The old pairs are deleted here, and after the swap the old bind
  // vector sits in binds and is freed on return.
  ClearPairs();
  m_Pairs.swap(pairs);
  m_Binds.swap(binds);

  m_RowsRead = other.m_RowsRead;
  m_RowsUpdated = other.m_RowsUpdated;
  m_RowsInserted = other.m_RowsInserted;
  m_RowsFiltered = other.m_RowsFiltered;
  m_RowsRefused = other.m_RowsRefused;
  m_FirstErrCode = other.m_FirstErrCode;
  m_FirstErrMessage = other.m_FirstErrMessage;
  m_HasFirstErr = other.m_HasFirstErr;
  m_Prepared = false;  // the statement stays with `other`
  m_MergeAction = other.m_MergeAction;
  m_MergeKeyColumn = other.m_MergeKeyColumn;
  m_GeomFilter = other.m_GeomFilter;
  m_GeomFilterColumn = other.m_GeomFilterColumn;
  m_Source = other.m_Source;
  m_DestConnection = other.m_DestConnection;
  m_DestClass = other.m_DestClass;
  m_InsertSpatialIndex = other.m_InsertSpatialIndex;
  m_SourceCodePage = other.m_SourceCodePage;
  m_DestCodePage = other.m_DestCodePage;
  m_CsSourceColumn = other.m_CsSourceColumn;
  m_CsSourceSrs = other.m_CsSourceSrs;
  m_CsDestColumn = other.m_CsDestColumn;
  m_CsDestSrs = other.m_CsDestSrs;
  m_GeomCallbackSource = other.m_GeomCallbackSource;
  m_GeomCallbackDest = other.m_GeomCallbackDest;
  m_GeomCallback = other.m_GeomCallback;
  m_GeomCallbackData = other.m_GeomCallbackData;
  m_ProgressCallback = other.m_ProgressCallback;
  m_ProgressData = other.m_ProgressData;
  m_ProgressInterval = other.m_ProgressInterval;
  m_Cancelled = other.m_Cancelled;
  m_CountToCopy = other.m_CountToCopy;
  m_ReadNextDone = other.m_ReadNextDone;
  m_GeomFilterIndex = other.m_GeomFilterIndex;
  m_RowsSinceProgress = other.m_RowsSinceProgress;
  m_RunSourceCodePage = other.m_RunSourceCodePage;
  m_RunDestCodePage = other.m_RunDestCodePage;
  m_CallbackBind = other.m_CallbackBind;
  m_CallbackBindSourceName = other.m_CallbackBindSourceName;
  m_CallbackBindSourceProp = other.m_CallbackBindSourceProp;
  // A copy made during a run gets its callback binding back as it was
  // before the run.
  c_WzDbCopy2::RestoreCallbackBind(*this);
}

void c_WzDbCopy2::c_CopyDesc::ClearPairs()
{
  for (s_columnpair* pair : m_Pairs)
    delete pair;
  m_Pairs.clear();
}

void c_WzDbCopy2::c_CopyDesc::SetSource(c_WzDbReader* source)
{
  m_Source = source;
}

void c_WzDbCopy2::c_CopyDesc::SetDestination(const c_WzDbConnection* connection,
                                            const c_WzDbClassDefinition* classDef)
{
  m_DestConnection = connection;
  m_DestClass = classDef;
}

// Compares destination property names without letter case and returns the first match. Pairs
// without a destination property never match.
int c_WzDbCopy2::c_CopyDesc::FindPair(const char* destName) const
{
  if (!destName)
    return -1;
  for (size_t i = 0; i < m_Pairs.size(); ++i)
  {
    const c_WzDbProperty* dest = m_Pairs[i]->m_DestProp;
    if (dest && WzNames::EqualsNoCase(dest->GetPropNameU8(), destName))
      return static_cast<int>(i);
  }
  return -1;
}

// A pair whose destination is already present only gets the new source, so each destination name
// appears at most once. The reader index stays -1 until GetReaderIndexes.
void c_WzDbCopy2::c_CopyDesc::AddColumnPair(const c_WzDbProperty* source,
                                           const c_WzDbProperty* dest)
{
  if (!dest)
    return;
  const int index = FindPair(dest->GetPropNameU8().c_str());
  if (index >= 0)
  {
    m_Pairs[static_cast<size_t>(index)]->m_SourceProp = source;
    return;
  }
  // The unique_ptr frees the pair if push_back throws.
  std::unique_ptr<s_columnpair> pair(new s_columnpair{source, -1, dest});
  m_Pairs.push_back(pair.get());
  pair.release();
}

// Walks the destination's properties, so the pairs follow the destination's order, and source
// properties with no namesake are ignored.
void c_WzDbCopy2::c_CopyDesc::AddEqualColumnNames(const c_WzDbClassDefinition* source,
                                                 const c_WzDbClassDefinition* dest)
{
  if (!source || !dest)
    return;
  const c_wzdbClassProperties* props = dest->GetProperties();
  for (int i = 0; i < props->GetCount(); ++i)
  {
    const c_WzDbProperty* destProp = props->Get(i);
    if (const c_WzDbProperty* sourceProp = source->FindProperty(destProp->GetPropNameU8()))
      AddColumnPair(sourceProp, destProp);
  }
}

// AddColumnPair keeps destination names unique, so removing the first match removes the only one.
bool c_WzDbCopy2::c_CopyDesc::RemoveColumnPair_Destination(const char* destName)
{
  const int index = FindPair(destName);
  if (index < 0)
    return false;
  delete m_Pairs[static_cast<size_t>(index)];
  m_Pairs.erase(m_Pairs.begin() + index);
  return true;
}

const c_WzDbProperty* c_WzDbCopy2::c_CopyDesc::GetSourcePropDef(int index) const
{
  // All three indexed getters throw std::out_of_range for an index outside the pairs.
  if (index < 0 || static_cast<size_t>(index) >= m_Pairs.size())
    throw std::out_of_range("invalid vector<T> subscript");
  return m_Pairs[static_cast<size_t>(index)]->m_SourceProp;
}

const c_WzDbProperty* c_WzDbCopy2::c_CopyDesc::GetDestPropDef(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_Pairs.size())
    throw std::out_of_range("invalid vector<T> subscript");
  return m_Pairs[static_cast<size_t>(index)]->m_DestProp;
}

int c_WzDbCopy2::c_CopyDesc::GetSourceReaderIndex(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_Pairs.size())
    throw std::out_of_range("invalid vector<T> subscript");
  return m_Pairs[static_cast<size_t>(index)]->m_SourceReaderIndex;
}

const c_WzDbProperty* c_WzDbCopy2::c_CopyDesc::GetSourcePropDefForDestination(
    const char* destName) const
{
  const int index = FindPair(destName);
  return index >= 0 ? m_Pairs[static_cast<size_t>(index)]->m_SourceProp : nullptr;
}

const c_WzDbProperty* c_WzDbCopy2::c_CopyDesc::IsDestColumnPair(const char* destName) const
{
  return GetSourcePropDefForDestination(destName);
}

bool c_WzDbCopy2::c_CopyDesc::IsDestColumn(const char* destName) const
{
  return FindPair(destName) >= 0;
}

// Each pair is looked up by its source property's name, falling back to its destination's name.
// With a null reader every index becomes -1. Returns false if any pair stays unresolved, and true
// when there are no pairs.
bool c_WzDbCopy2::c_CopyDesc::GetReaderIndexes(c_WzDbReader* reader)
{
  bool all = true;
  for (s_columnpair* pair : m_Pairs)
  {
    int index = -1;
    if (reader && pair->m_SourceProp)
      index = reader->GetPropertyIndex(pair->m_SourceProp->GetPropNameU8());
    if (reader && index < 0 && pair->m_DestProp)
      index = reader->GetPropertyIndex(pair->m_DestProp->GetPropNameU8());
    pair->m_SourceReaderIndex = index;
    all = all && index >= 0;
  }
  return all;
}

void c_WzDbCopy2::c_CopyDesc::SetMergeAction(e_MergeAction action, const std::string& keyColumn)
{
  m_MergeAction = action;
  m_MergeKeyColumn = keyColumn;
}

void c_WzDbCopy2::c_CopyDesc::SetNoMerge()
{
  m_MergeAction = e_MergeNone;
  m_MergeKeyColumn.clear();
}

void c_WzDbCopy2::c_CopyDesc::SetGeomTypeFilter(c_WzDbProperty::e_WzSingleGeomType kind,
                                               const char* column)
{
  m_GeomFilter = kind;
  AssignOrClear(m_GeomFilterColumn, column);
  // -2 means not yet looked up, so the next run resolves the new column instead of reusing an
  // index for the old one.
  m_GeomFilterIndex = -2;
}

bool c_WzDbCopy2::c_CopyDesc::SetInsertSpatialIndex(bool insert)
{
  m_InsertSpatialIndex = insert;
  return true;
}

bool c_WzDbCopy2::c_CopyDesc::SetProgressCallback(t_ProgressCallback callback, void* userData,
                                                 long long interval)
{
  m_ProgressCallback = callback;
  m_ProgressData = userData;
  m_ProgressInterval = interval;
  return true;
}

void c_WzDbCopy2::c_CopyDesc::SetGeomTransfromCallback(
    const char* sourceColumn, const char* destColumn,
    c_WzDbBindProperty::t_GeomTransfromCallback callback, void* userData)
{
  AssignOrClear(m_GeomCallbackSource, sourceColumn);
  AssignOrClear(m_GeomCallbackDest, destColumn);
  m_GeomCallback = callback;
  m_GeomCallbackData = userData;
}

void c_WzDbCopy2::c_CopyDesc::SetCsTransform(const char* sourceColumn, const char* sourceSrs,
                                            const char* destColumn, const char* destSrs)
{
  AssignOrClear(m_CsSourceColumn, sourceColumn);
  AssignOrClear(m_CsSourceSrs, sourceSrs);
  AssignOrClear(m_CsDestColumn, destColumn);
  AssignOrClear(m_CsDestSrs, destSrs);
}

void c_WzDbCopy2::c_CopyDesc::SetCodePageConversion(unsigned int from, unsigned int to)
{
  m_SourceCodePage = from;
  m_DestCodePage = to;
}

void c_WzDbCopy2::c_CopyDesc::GetCodePageConversion(unsigned int& from, unsigned int& to) const
{
  from = m_SourceCodePage;
  to = m_DestCodePage;
}

// Drops any configured conversion by setting both sides to UTF-8, then reports false.
bool c_WzDbCopy2::c_CopyDesc::CheckCodepageConversion()
{
  m_SourceCodePage = kUtf8;
  m_DestCodePage = kUtf8;
  return false;
}

// Every refused row is counted, but only the first failure's code and message are kept until
// Copy_Prepare clears them. A null or empty message gets a fixed text.
void c_WzDbCopy2::c_CopyDesc::RecordFailure(int code, const char* message, bool refused)
{
  if (refused)
    Bump(m_RowsRefused);
  if (m_HasFirstErr)
    return;
  m_HasFirstErr = true;
  m_FirstErrCode = code;
  m_FirstErrMessage = message && *message ? message : "the row was refused without a message";
}

// ---------------------------------------------------------------------------
// The engine

void c_WzDbCopy2::RestoreCallbackBind(c_CopyDesc& desc)
{
  // The index is cleared before the checks, so a second call (from Copy_Finish after Copy_Prepare,
  // or from CopyFrom) does nothing.
  const int index = desc.m_CallbackBind;
  desc.m_CallbackBind = -1;
  if (index < 0 || index >= desc.m_Binds->GetCount())
    return;
  // Points the binding back at its reader column, using the name and property saved by
  // AttachTransforms. Index -1 makes it resolve the column again.
  desc.m_Binds->Get(index)->SetValue_Reader(
      desc.m_CallbackBindSourceName.empty() ? nullptr : desc.m_CallbackBindSourceName.c_str(),
      desc.m_CallbackBindSourceProp, -1);
}

bool c_WzDbCopy2::AttachTransforms(c_CopyDesc& desc)
{
  c_WzDbBindPropertyVector& binds = *desc.m_Binds;
  // A transformation is wanted only when both system texts are set. Empty column names then match
  // no binding and end in the missing-pair failure below.
  const bool wantsCs = !desc.m_CsSourceSrs.empty() && !desc.m_CsDestSrs.empty();
  const bool wantsCallback = desc.m_GeomCallback != nullptr;
  bool csFound = false;
  bool callbackFound = false;
  for (int i = 0; i < binds.GetCount(); ++i)
  {
    c_WzDbBindProperty* bind = binds.Get(i);
    // A reused binding resolves its column again: the source may be another
    // reader than in an earlier run.
    if (bind->GetSource() == c_WzDbBindProperty::e_BindReader)
    {
      const std::string name = bind->GetSourceColumnName();
      // Index -1 drops the reader index resolved in an earlier run.
      bind->SetValue_Reader(name.empty() ? nullptr : name.c_str(), bind->GetSourceProperty(), -1);
    }
    const char* sourceName = SourceNameOf(bind);
    const char* destName = bind->GetDestColumnName();

    // The engine runs the geometry callback itself (the destination only
    // sees the rewritten geometry), so that it works with every provider and
    // a refusal keeps the row out.
    if (wantsCallback && !callbackFound && SameName(desc.m_GeomCallbackSource, sourceName) &&
        SameName(desc.m_GeomCallbackDest, destName))
    {
      callbackFound = true;
      desc.m_CallbackBind = i;
      desc.m_CallbackBindSourceName = bind->GetSourceColumnName();
      desc.m_CallbackBindSourceProp = bind->GetSourceProperty();
    }

    // Transforms belong to one run: a binding that no longer matches loses
    // the one an earlier run gave it.
    if (wantsCs && SameName(desc.m_CsSourceColumn, sourceName) &&
        SameName(desc.m_CsDestColumn, destName))
    {
      csFound = true;
      // For example, source and destination both being the WGS84 longlat text makes this fail, yet
      // both texts read, so the run goes on without a transform.
      if (!bind->SetWzCsTransform(desc.m_CsSourceSrs.c_str(), desc.m_CsDestSrs.c_str()))
      {
        // No transform: the two systems are the same (nothing to do), or a
        // text is not a coordinate system.
        for (const std::string* srs : {&desc.m_CsSourceSrs, &desc.m_CsDestSrs})
          if (!IsReadableSystem(srs->c_str()))
          {
            // The first unreadable text stops the set-up. Bindings after this one keep whatever
            // transform they had.
            desc.RecordFailure(kEngineFailure,
                               ("the coordinate system \"" + *srs + "\" cannot be read").c_str(),
                               false);
            return false;
          }
      }
    }
    else if (bind->GetWzCsTransform())
      bind->SetWzCsTransform(nullptr, nullptr);
  }
  if (wantsCs && !csFound)
  {
    desc.RecordFailure(kEngineFailure,
                       ("no column pair " + desc.m_CsSourceColumn + " -> " + desc.m_CsDestColumn +
                        " for the coordinate transformation")
                           .c_str(),
                       false);
    return false;
  }
  if (wantsCallback && !callbackFound)
  {
    desc.RecordFailure(kEngineFailure,
                       ("no column pair " + desc.m_GeomCallbackSource + " -> " +
                        desc.m_GeomCallbackDest + " for the geometry callback")
                           .c_str(),
                       false);
    return false;
  }
  return true;
}

// Returns true once preparation succeeds, even if rows were then refused or the progress callback
// cancelled. Results are in the counters and first error.
bool c_WzDbCopy2::Copy(c_CopyDesc& desc, const c_WzDbBindPropertyVector* extraBinds)
{
  if (!Copy_Prepare(desc, extraBinds))
    return false;
  Copy_Exec(desc, desc.m_CountToCopy);
  Copy_Finish(desc);
  return true;
}

bool c_WzDbCopy2::Copy_Prepare(c_CopyDesc& desc, const c_WzDbBindPropertyVector* extraBinds)
{
  // Returns without recording a failure, because nothing is configured to report on.
  if (!desc.m_Source || !desc.m_DestClass || !desc.m_DestConnection)
    return false;
  // A statement held from an earlier run goes; its bindings are reused.
  desc.m_Statement = nullptr;
  desc.m_Prepared = false;
  RestoreCallbackBind(desc);

  // Counters, error, cancellation and the geometry-filter lookup start fresh for each run.
  desc.m_RowsRead = desc.m_RowsUpdated = desc.m_RowsInserted = 0;
  desc.m_RowsFiltered = desc.m_RowsRefused = 0;
  desc.m_FirstErrCode = 0;
  desc.m_FirstErrMessage.clear();
  desc.m_HasFirstErr = false;
  desc.m_Cancelled = false;
  desc.m_GeomFilterIndex = -2;

  c_WzDbBindPropertyVector& binds = *desc.m_Binds;
  // Without explicit pairs, bindings come from source and destination columns of equal names.
  if (desc.m_Pairs.empty())
    binds.AddEqualColumnNames_Rdr(desc.m_Source, desc.m_DestClass);
  else
    for (const s_columnpair* pair : desc.m_Pairs)
    {
      if (pair->m_SourceProp)
        binds.Add(pair->m_SourceProp, pair->m_DestProp);
      else if (c_WzDbBindProperty* bind = binds.Add(pair->m_DestProp))
        bind->SetValue_Reader(nullptr, nullptr, -1);  // the column of the destination's name
    }
  if (!AttachTransforms(desc))
  {
    RestoreCallbackBind(desc);
    return false;
  }
  // Extra bindings are added after AttachTransforms, so they get neither a coordinate transform
  // nor the geometry callback.
  if (extraBinds)
    binds.Add(*extraBinds);

  c_WzDbStatement* statement =
      desc.m_DestConnection->CreateStatement_Insert(desc.m_DestClass->GetNameU8().c_str());
  if (!statement)
  {
    desc.RecordFailure(kEngineFailure, "the destination connection made no insert statement",
                       false);
    RestoreCallbackBind(desc);
    return false;
  }
  desc.m_Statement = statement;
  statement->SetBinds_Column_Static(&binds);
  // Upsert keyed on the merge column; the flag is true only for e_MergeUpdate.
  if (desc.m_MergeAction != c_CopyDesc::e_MergeNone)
    statement->SetUpsert(desc.m_MergeKeyColumn.c_str(),
                         desc.m_MergeAction == c_CopyDesc::e_MergeUpdate, "");
  statement->Prepare();

  // The code pages are taken once per run, so calling SetCodePageConversion during a run changes
  // only the next run.
  desc.m_RunSourceCodePage = desc.m_SourceCodePage;
  desc.m_RunDestCodePage = desc.m_DestCodePage;
  if (desc.m_RunSourceCodePage != desc.m_RunDestCodePage)
    statement->BindReader2_CodePageConv(desc.m_RunSourceCodePage, desc.m_RunDestCodePage);

  desc.m_Prepared = true;
  desc.m_RowsSinceProgress = 0;
  desc.m_RowsRead = desc.m_RowsUpdated = desc.m_RowsInserted = 0;
  return true;
}

bool c_WzDbCopy2::PassesGeomFilter(c_CopyDesc& desc)
{
  // Filtering is off for e_GeomAny or when no column is named.
  if (desc.m_GeomFilter == c_WzDbProperty::e_GeomAny || desc.m_GeomFilterColumn.empty())
    return true;
  c_WzDbReader* source = desc.m_Source;
  // The column is looked up once per run and cached. A result of -1 (no such column) is cached
  // too.
  if (desc.m_GeomFilterIndex == -2)
    desc.m_GeomFilterIndex = source->GetPropertyIndex(desc.m_GeomFilterColumn);
  const int index = desc.m_GeomFilterIndex;
  if (index < 0)
    return true;  // the source has no such column: nothing is filtered
  // With a filter active, a row whose geometry is null or unreadable is filtered out.
  if (source->IsNull(index))
    return false;
  const c_WzDbGeometry* geometry = source->GetGeometry(index);
  if (!geometry)
    return false;
  switch (desc.m_GeomFilter)
  {
    case c_WzDbProperty::e_GeomPoint:
      return geometry->IsPoint();
    case c_WzDbProperty::e_GeomCurve:
      return geometry->IsLine();
    case c_WzDbProperty::e_GeomSurface:
      return geometry->IsPolygon();
    // Any other kind filters out every row that has a geometry.
    default:
      return false;
  }
}

bool c_WzDbCopy2::ApplyGeomCallback(c_CopyDesc& desc)
{
  c_WzDbBindProperty* bind = desc.m_Binds->Get(desc.m_CallbackBind);
  c_WzDbReader* source = desc.m_Source;
  // The binding's column, resolved (and kept) by its source name.
  const int index = bind->GetReaderIndex(source);
  // One value object, reused for every row of the run.
  c_WzDbValue& value = desc.m_CallbackValue;
  if (index >= 0)
    source->GetWzDbValueAs(index, c_WzDbValue::e_Geometry, value);
  else
    value.SetNull();
  // A null or empty geometry is stored as null without calling the callback, so the callback only
  // sees geometries with data.
  if (value.GetValueType() != c_WzDbValue::e_Geometry || value.GetGeometry().GetFgf_count() < 1)
  {
    bind->SetNull();
    return true;
  }
  const c_WzDbGeometry& geometry = value.GetGeometry();
  const char* out = nullptr;
  int outLength = 0;
  if (!desc.m_GeomCallback(bind, desc.m_GeomCallbackData, geometry.GetFgf_data(),
                           geometry.GetFgf_count(), out, outLength))
  {
    // A refusal counts the row as refused. CopyRow then skips Execute, so nothing is stored for
    // the row.
    desc.RecordFailure(kEngineFailure,
                       (std::string("the geometry callback refused the geometry of column ") +
                        bind->GetDestColumnName())
                           .c_str(),
                       true);
    return false;
  }
  bind->SetGeometry(out, outLength);
  return true;
}

void c_WzDbCopy2::CopyRow(c_CopyDesc& desc)
{
  c_WzDbStatement* statement = desc.m_Statement.f();
  bool inserted = false;
  try
  {
    // Order matters: the reader is bound first, then code page conversion, then the callback
    // overrides the one geometry binding, and only then Execute.
    statement->BindReader2(desc.m_Source);
    // The conversion is set again after each rebinding, as at Copy_Prepare.
    if (desc.m_RunSourceCodePage != desc.m_RunDestCodePage)
      statement->BindReader2_CodePageConv(desc.m_RunSourceCodePage, desc.m_RunDestCodePage);
    if (desc.m_CallbackBind >= 0 && !ApplyGeomCallback(desc))
      return;
    const e_ExecuteResult result = statement->Execute();
    if (result == e_Done)
    {
      inserted = true;
      Bump(desc.m_RowsInserted);
    }
    else
    {
      const char* message = statement->GetLastErrMessage();
      // Without a message from the statement, the text names the numeric result, for example
      // "(result 2)".
      std::string text = message && *message
                             ? std::string(message)
                             : "the insert statement did not store the row (result " +
                                   std::to_string(static_cast<int>(result)) + ")";
      desc.RecordFailure(statement->GetLastErrCode(), text.c_str(), true);
    }
    statement->Reset();
  }
  catch (const std::exception& e)
  {
    // A row already stored stays counted as inserted; its failure is kept.
    desc.RecordFailure(kEngineFailure, e.what(), !inserted);
  }
}

// count < 0 means no limit. Returns -1 unless Copy_Prepare succeeded; otherwise returns the rows
// taken from the source, including a row on which the run was cancelled.
int c_WzDbCopy2::Copy_Exec(c_CopyDesc& desc, long long count)
{
  if (!desc.m_Prepared || !desc.m_Statement.f() || !desc.m_Source)
    return -1;
  c_WzDbReader* source = desc.m_Source;
  long long taken = 0;
  bool firstPass = true;
  while (count < 0 || taken < count)
  {
    // With read-next-done the caller has moved the source already.
    if (!(firstPass && desc.m_ReadNextDone) && !source->ReadNext())
      break;
    firstPass = false;
    ++taken;
    // The check comes before the counter's increment. With interval 2, the counter reaches 3 after
    // three rows, so the callback runs before rows 4, 7, 10 and so on. A false return stops the
    // run before that row is counted as read.
    if (desc.m_ProgressCallback && desc.m_RowsSinceProgress > desc.m_ProgressInterval)
    {
      if (!desc.m_ProgressCallback(&desc, desc.m_ProgressData))
      {
        desc.m_Cancelled = true;
        break;
      }
      desc.m_RowsSinceProgress = 0;
    }
    Bump(desc.m_RowsRead);
    Bump(desc.m_RowsSinceProgress);
    // Filtered rows still count as read and toward progress.
    if (!PassesGeomFilter(desc))
    {
      Bump(desc.m_RowsFiltered);
      continue;
    }
    CopyRow(desc);
  }
  return taken > INT_MAX ? INT_MAX : static_cast<int>(taken);
}

bool c_WzDbCopy2::Copy_Finish(c_CopyDesc& desc)
{
  // Dropping the statement finalises it before the callback binding is restored.
  desc.m_Statement = nullptr;
  RestoreCallbackBind(desc);
  desc.m_Prepared = false;
  return true;
}

// ---------------------------------------------------------------------------
// Helpers for callers that drive rows themselves

namespace
{
void CopyColumnInto(c_WzDbReader* reader, int index, c_WzDbBindProperty* target)
{
  // A non-null value is read as the column's own type into the target's value copy.
  if (reader->IsNull(index))
    target->SetNull();
  else
    reader->GetWzDbValueAs(index, reader->GetColumnType(index), target->ValueCopy());
}
}  // namespace

// Uses the indexes from GetReaderIndexes, so that must run first. Pairs left unresolved (-1), and
// targets that out.Add refuses, are skipped. Returns the number of values copied.
int c_WzDbCopy2::GetSourcePropValues(c_WzDbReader* reader, c_CopyDesc& desc,
                                     c_WzDbBindPropertyVector& out)
{
  if (!reader)
    return 0;
  int used = 0;
  for (const s_columnpair* pair : desc.m_Pairs)
  {
    if (pair->m_SourceReaderIndex < 0)
      continue;
    if (c_WzDbBindProperty* target = out.Add(pair->m_DestProp))
    {
      CopyColumnInto(reader, pair->m_SourceReaderIndex, target);
      ++used;
    }
  }
  return used;
}

// Copies only bindings whose destination name matches a pair with a resolved reader column. The
// target is added by destination property when there is one, else by name. Returns 0 whatever was
// copied.
int c_WzDbCopy2::GetSourcePropValues(c_WzDbReader* reader, const c_WzDbBindPropertyVector* binds,
                                     c_CopyDesc& desc, c_WzDbBindPropertyVector& out)
{
  if (!reader || !binds)
    return 0;
  for (int i = 0; i < binds->GetCount(); ++i)
  {
    const c_WzDbBindProperty* bind = binds->Get(i);
    const char* destName = bind->GetDestColumnName();
    const int pairIndex = desc.FindPair(destName);
    if (pairIndex < 0)
      continue;
    const int column = desc.m_Pairs[static_cast<size_t>(pairIndex)]->m_SourceReaderIndex;
    if (column < 0)
      continue;
    c_WzDbBindProperty* target =
        bind->GetDestProperty() ? out.Add(bind->GetDestProperty()) : out.Add(destName);
    if (target)
      CopyColumnInto(reader, column, target);
  }
  return 0;
}

// Stops at the first null value; an empty vector gives false.
bool c_WzDbCopy2::IsAnyNull(const c_WzDbPropertyValueVector& values)
{
  for (int i = 0; i < values.GetCount(); ++i)
    if (values.GetPropValue(i)->GetValue().IsNull())
      return true;
  return false;
}

bool c_WzDbCopy2::GetInt64(c_WzDbReader* reader, int index, long long& value)
{
  // Returns false for a null reader or a null value and leaves value unchanged in that case.
  if (!reader || reader->IsNull(index))
    return false;
  value = reader->GetInt64(index);
  return true;
}
