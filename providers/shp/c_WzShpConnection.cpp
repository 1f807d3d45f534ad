// The shapefile connection: paths, opening, description, creation and
// deletion of the file set.
#include "c_WzShpConnection.h"

#include "c_WzShpFileIo.h"
#include "c_WzShpStatement.h"
#include "c_WzShpUtil.h"

#include <wzdb/geometry/c_WzCsUtil.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <cstdio>
#include <cstring>

namespace
{
// Longest .prj line that is taken, and the most text taken in all: a
// projection text is a few hundred characters; more is not a projection.
const size_t kMaxPrjLine = 8096;
const size_t kMaxPrjText = 65536;

// Splits a path into directory (with its separator) plus file name, and
// the extension (with its dot); '/' and '\' both separate directories.
void SplitPath(const std::string& path, std::string& stem, std::string& name)
{
  const size_t sep = path.find_last_of("/\\");
  const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart)
    dot = path.size();
  stem = path.substr(0, dot);
  name = path.substr(nameStart, dot - nameStart);
}
// A DBF header may claim more records than its file holds (a truncated or
// hostile file): the count is cut to the whole records present, so that
// reading ends where the data does.
void ClampDbfRecordCount(DBFHandle dbf)
{
  if (dbf->nRecords < 0)
    dbf->nRecords = 0;
  if (dbf->nRecordLength <= 0 || dbf->sHooks.FSeek(dbf->fp, 0, SEEK_END) != 0)
    return;
  const SAOffset size = dbf->sHooks.FTell(dbf->fp);
  const SAOffset header = static_cast<SAOffset>(dbf->nHeaderLength);
  const SAOffset holds = size > header ? (size - header) / dbf->nRecordLength : 0;
  if (static_cast<SAOffset>(dbf->nRecords) > holds)
    dbf->nRecords = static_cast<int>(holds);
}
// Puts the end-of-file mark 0x1A after the records of a DBF that ends
// right after them.
void AppendDbfEndMark(const std::string& path, unsigned long long end)
{
  FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f)
    return;
  if (std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == static_cast<long>(end))
    std::fputc(0x1A, f);
  std::fclose(f);
}
}  // namespace

c_WzShpConnection::c_WzShpConnection(const c_WzKeyValue& keys, const c_WzDbConnPool* pool)
    : c_WzDbConnection(keys, pool), m_ReadOnly(false), m_Shp(nullptr), m_Dbf(nullptr)
{
  const char* readOnly = m_Keys.GetValue("readonly");
  m_ReadOnly = readOnly && (std::strcmp(readOnly, "true") == 0 || std::strcmp(readOnly, "1") == 0);
  const char* file = m_Keys.GetValue("file");
  m_ShpPath = file ? file : "";
  if (!m_ShpPath.empty())
  {
    std::string stem;
    SplitPath(m_ShpPath, stem, m_LayerName);
    m_DbfPath = stem + ".dbf";
    m_ShxPath = stem + ".shx";
    m_IdxPath = stem + ".idx";
    m_CpgPath = stem + ".cpg";
    m_PrjPath = stem + ".prj";
  }
}

c_WzShpConnection::~c_WzShpConnection()
{
  CloseFiles();
}

c_WzDbStatement* c_WzShpConnection::CreateStatement_Select(const char* table) const
{
  return new c_WzShpStatement(this, table, c_WzDbStatement::e_Select);
}

c_WzDbStatement* c_WzShpConnection::CreateStatement_Insert(const char* table) const
{
  return new c_WzShpStatement(this, table, c_WzDbStatement::e_Insert);
}

c_WzDbStatement* c_WzShpConnection::CreateStatement_Update(const char* table) const
{
  return new c_WzShpStatement(this, table, c_WzDbStatement::e_Update);
}

c_WzDbStatement* c_WzShpConnection::CreateStatement_Delete(const char* table) const
{
  return new c_WzShpStatement(this, table, c_WzDbStatement::e_Delete);
}

c_WzDbStatement* c_WzShpConnection::CreateStatement_Sql(const char* sql) const
{
  auto* statement = new c_WzShpStatement(this, nullptr, c_WzDbStatement::e_Sql);
  statement->SetSql(sql);
  return statement;
}

bool c_WzShpConnection::OpenFiles() const
{
  CloseFiles();
  // File names are UTF-8 and so are this platform's file-name bytes.
  const char* access = m_ReadOnly ? "rb" : "r+b";
  SAHooks hooks;
  c_WzShpFileIo::SetupHooks(hooks);
  if (!m_ShpPath.empty())
  {
    m_Shp = SHPOpenLL(m_ShpPath.c_str(), access, &hooks);
    if (m_Shp)
      SHPSetFastModeReadObject(m_Shp, 1);
  }
  if (!m_DbfPath.empty())
    m_Dbf = DBFOpenLL(m_DbfPath.c_str(), access, &hooks);
  if (m_Dbf)
  {
    ClampDbfRecordCount(m_Dbf);
    if (!m_ReadOnly)
      DBFSetWriteEndOfFileChar(m_Dbf, 0);  // CloseFiles puts the mark
  }
  return m_Shp || m_Dbf;
}

void c_WzShpConnection::CloseFiles() const
{
  if (m_Shp)
    SHPClose(m_Shp);
  if (m_Dbf)
  {
    // Writable DBFs are written without the end-of-file mark after each
    // record (writing it made every appended record seek back over it);
    // the mark is put after the last record here.
    const bool changed = !m_ReadOnly && m_Dbf->bUpdated;
    const unsigned long long end =
        static_cast<unsigned long long>(m_Dbf->nHeaderLength) +
        static_cast<unsigned long long>(m_Dbf->nRecords) *
            static_cast<unsigned long long>(m_Dbf->nRecordLength);
    DBFClose(m_Dbf);
    if (changed)
      AppendDbfEndMark(m_DbfPath, end);
  }
  m_Shp = nullptr;
  m_Dbf = nullptr;
}

int c_WzShpConnection::GetShpRecordCount() const
{
  return m_Shp ? m_Shp->nRecords : 0;
}

int c_WzShpConnection::GetDbfRecordCount() const
{
  return m_Dbf ? DBFGetRecordCount(m_Dbf) : 0;
}

std::string c_WzShpConnection::ReadPrjFile(const std::string& path)
{
  std::string result;
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
  if (!f)
    return result;
  std::string line;
  char chunk[1024];
  while (std::fgets(chunk, sizeof(chunk), f))
  {
    line.append(chunk);
    const bool complete = !line.empty() && line.back() == '\n';
    if (complete)
      line.pop_back();
    if (line.size() > kMaxPrjLine)
      break;  // a longer line ends the text and is left out
    if (!complete && !std::feof(f))
      continue;  // the line goes on in the next chunk
    if (result.size() + line.size() > kMaxPrjText)
    {
      result.clear();
      break;
    }
    result += line;
    line.clear();
  }
  std::fclose(f);
  return result;
}

const c_WzDbClassDefinition* c_WzShpConnection::DescribeWzDbClass(const char* table) const
{
  const std::string name = table ? table : m_LayerName;
  for (auto it = m_Classes.rbegin(); it != m_Classes.rend(); ++it)
    if (it->first == name)
      return it->second.get();
  if (!m_Shp && !m_Dbf)
    return nullptr;

  auto def = std::make_unique<c_WzDbClassDefinition>();
  def->SetName(name);

  auto* id = new c_WzDbProperty("__FeatID", c_WzDbValue::e_Int64, 0, 0);
  id->SetIsPrimaryKey(true);
  id->SetIsNullable(false);
  id->SetIsReadOnly(true);
  id->SetIsAutogenerated(true);
  def->AddPropDefintion(id, false);

  if (m_Shp)
  {
    auto* geom = new c_WzDbProperty("GEOMETRY", c_WzDbValue::e_Geometry, 0, 0);
    geom->SetIsNullable(true);
    geom->SetIsAutogenerated(false);
    geom->SetIsPrimaryKey(false);
    switch (m_Shp->nShapeType)
    {
      case SHPT_POINT:
      case SHPT_MULTIPOINT:
      case SHPT_POINTZ:
      case SHPT_MULTIPOINTZ:
      case SHPT_POINTM:
      case SHPT_MULTIPOINTM:
        geom->SetAllowedSpecificGeomTypes(c_WzDbProperty::e_GeomPoint);
        break;
      case SHPT_ARC:
      case SHPT_ARCZ:
      case SHPT_ARCM:
        geom->SetAllowedSpecificGeomTypes(c_WzDbProperty::e_GeomCurve);
        break;
      case SHPT_POLYGON:
      case SHPT_POLYGONZ:
      case SHPT_POLYGONM:
        geom->SetAllowedSpecificGeomTypes(c_WzDbProperty::e_GeomSurface);
        break;
      default:
        break;
    }
    // Z types carry measures too; a table made from this definition gets
    // the same kind of ordinates.
    switch (m_Shp->nShapeType)
    {
      case SHPT_POINTZ:
      case SHPT_ARCZ:
      case SHPT_POLYGONZ:
      case SHPT_MULTIPOINTZ:
        geom->SetIsZ(true);
        break;
      case SHPT_POINTM:
      case SHPT_ARCM:
      case SHPT_POLYGONM:
      case SHPT_MULTIPOINTM:
        geom->SetIsM(true);
        break;
      default:
        break;
    }
    const std::string prj = ReadPrjFile(m_PrjPath);
    std::string proj4;
    if (!prj.empty() && c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(prj.c_str(), proj4))
      geom->GetSrsDesc().SetProj4(proj4.c_str());
    def->AddPropDefintion(geom, false);
    def->SetDefaultGeometryPropertyName("GEOMETRY");
  }

  if (m_Dbf)
  {
    const char* codePage = DBFGetCodePage(m_Dbf);
    if (codePage && *codePage)
      def->SetCodePage(codePage);
    c_WzShpUtil::AddDbfFieldsToWzClass(m_Dbf, def.get());
  }

  m_Classes.emplace_back(name, std::move(def));
  return m_Classes.back().second.get();
}

bool c_WzShpConnection::CreateTable(c_WzDbClassDefinition& def) const
{
  CloseFiles();
  SAHooks hooks;
  c_WzShpFileIo::SetupHooks(hooks);
  const c_WzDbProperty* geom = def.GetDefaultGeometry();
  if (geom)
  {
    const int type = c_WzShpUtil::GetShpGeomType(geom);
    if (type == c_WzShpUtil::e_ShpNull || m_ShpPath.empty())
      return false;
    m_Shp = SHPCreateLL(m_ShpPath.c_str(), type, &hooks);
    if (!m_Shp)
      return false;
    SHPSetFastModeReadObject(m_Shp, 1);
    const char* prjInfo = m_Keys.GetValue("prjinfo");
    if (prjInfo && *prjInfo)
    {
      if (FILE* f = std::fopen(m_PrjPath.c_str(), "w"))
      {
        std::fputs(prjInfo, f);
        std::fclose(f);
      }
    }
  }

  if (!m_DbfPath.empty())
    m_Dbf = DBFCreateLL(m_DbfPath.c_str(), "utf-8", &hooks);
  if (m_Dbf)
  {
    DBFSetWriteEndOfFileChar(m_Dbf, 0);  // CloseFiles puts the mark
    const c_wzdbClassProperties* props = def.GetProperties();
    for (int i = 0; i < props->GetCount(); ++i)
    {
      const c_WzDbProperty* prop = props->Get(i);
      c_WzShpUtil::t_DbfFieldType type;
      int width = 0;
      int decimals = 0;
      if (!c_WzShpUtil::GetDbfFieldDataType(prop, type, width, decimals))
        continue;
      char kind = 'C';
      if (type == c_WzShpUtil::e_DbfDate)
        kind = 'D';
      else if (type == c_WzShpUtil::e_DbfDouble || type == c_WzShpUtil::e_DbfInteger)
        kind = 'N';
      DBFAddNativeFieldType(m_Dbf, prop->GetPropNameU8().c_str(), kind, width, decimals);
    }
  }
  return m_Shp || m_Dbf;
}

bool c_WzShpConnection::DeleteTable(const char*) const
{
  CloseFiles();
  for (const std::string* path : {&m_ShpPath, &m_DbfPath, &m_ShxPath, &m_IdxPath, &m_PrjPath,
                                  &m_CpgPath})
    if (!path->empty())
      std::remove(path->c_str());
  return true;
}

const c_WzDbClassDefinition* c_WzShpConnection::AddColumn(const char*, c_WzDbProperty*) const
{
  return nullptr;
}

e_ExecuteResult c_WzShpConnection::Execute_Sequence_NextVal(const char*, long long& value) const
{
  value = 0;
  return e_Error;
}

long long c_WzShpConnection::GetFeatureCount(const c_WzDbClassDefinition* def) const
{
  return def && m_Shp ? m_Shp->nRecords : -1;
}

bool c_WzShpConnection::IsTableExists(const std::string&) const { return false; }
bool c_WzShpConnection::CheckMissingRtreeTriggers() const { return false; }
bool c_WzShpConnection::CreateSpatialIndex(const c_WzDbClassDefinition*,
                                           const c_WzDbProperty*) const
{
  return false;
}
bool c_WzShpConnection::DropSpatialIndex(const c_WzDbClassDefinition*,
                                         const c_WzDbProperty*) const
{
  return false;
}
bool c_WzShpConnection::IsSpatialIndex(const c_WzDbClassDefinition*,
                                       const c_WzDbProperty*) const
{
  return false;
}
bool c_WzShpConnection::RebuildSpatialIndex(const c_WzDbClassDefinition*,
                                            const c_WzDbProperty*) const
{
  return false;
}
bool c_WzShpConnection::PopulateSpatialIndex(const c_WzDbClassDefinition*, const c_WzDbProperty*,
                                             const char*) const
{
  return false;
}
bool c_WzShpConnection::CreateIndex(const c_WzDbClassDefinition*, const c_wzdbPropVector*,
                                    const std::string&, bool) const
{
  return false;
}
bool c_WzShpConnection::IsIndex(const c_WzDbClassDefinition*, const std::string&) const
{
  return false;
}
bool c_WzShpConnection::DropIndex(const c_WzDbClassDefinition*, const std::string&) const
{
  return false;
}

void c_WzShpConnection::BeforeDeleteFromConnPool()
{
  CloseFiles();
}

void c_WzShpConnection::CloseInternal() const
{
  CloseFiles();
}
