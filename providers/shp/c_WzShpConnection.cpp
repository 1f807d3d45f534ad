// The shapefile connection: paths, opening, description, creation and
// deletion of the file set.
#include "c_WzShpConnection.h"

#include "c_WzShpFileIo.h"
#include "c_WzShpLibAccess.h"
#include "c_WzShpStatement.h"
#include "c_WzShpUtil.h"

#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/geometry/c_WzCsUtil.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace
{
// Longest .prj line that is taken, and the most text taken in all: a
// projection text is a few hundred characters; more is not a projection.
const size_t kMaxPrjLine = 8096;
// ReadPrjFile drops the whole text, not just the tail, once the lines taken so far would pass this
// total, so an oversized file gives no projection at all.
const size_t kMaxPrjText = 65536;

// Splits a path into directory (with its separator) plus file name, and
// the extension (with its dot); '/' and '\' both separate directories.
void SplitPath(const std::string& path, std::string& stem, std::string& name)
{
  const size_t sep = path.find_last_of("/\\");
  const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  size_t dot = path.find_last_of('.');
  // Example: "/d/roads.v2.shp" gives stem "/d/roads.v2" and name "roads.v2". For "/d/dir.x/file"
  // the last dot lies before the name, so the stem is the whole path and the name is "file".
  if (dot == std::string::npos || dot < nameStart)
    dot = path.size();
  stem = path.substr(0, dot);
  name = path.substr(nameStart, dot - nameStart);
}
bool FileExists(const std::string& path)
{
  struct stat st;
  // The lookup goes through FindCaseInsensitive, so "ROADS.DBF" counts for "roads.dbf". An empty
  // path is false without any stat call.
  return !path.empty() && ::stat(c_WzShpFileIo::FindCaseInsensitive(path).c_str(), &st) == 0;
}

bool IsTrueKey(const char* value)
{
  // Letter case is ignored and a missing key (null) is false.
  return value && (strcasecmp(value, "true") == 0 || strcasecmp(value, "1") == 0 ||
                   strcasecmp(value, "yes") == 0);
}

uint32_t BigEndian32(const unsigned char* p)
{
  // Shape file header and record header words are big-endian; bytes 00 00 27 0A give the file code
  // 9994.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void PutBigEndian32(std::string& out, size_t at, uint32_t v)
{
  // Writes over existing bytes only: out must already hold at least at + 4 bytes.
  out[at] = static_cast<char>(v >> 24);
  out[at + 1] = static_cast<char>(v >> 16);
  out[at + 2] = static_cast<char>(v >> 8);
  out[at + 3] = static_cast<char>(v);
}

// The .shx bytes of a shape file, found by walking its record headers: the
// records that lie whole inside the file, up to the first that does not.
// False when the file is not a shape file.
bool BuildShx(const std::string& shpPath, std::string& shx)
{
  FILE* f = std::fopen(c_WzShpFileIo::FindCaseInsensitive(shpPath).c_str(), "rb");
  if (!f)
    return false;
  unsigned char header[100];
  // A shape file is taken only when its 100-byte header can be read and its first word is the file
  // code 9994. The seek to the end is there to learn the size.
  bool ok = std::fread(header, 1, sizeof(header), f) == sizeof(header) &&
            BigEndian32(header) == 9994 && std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 100;
  if (ok)
  {
    shx.assign(reinterpret_cast<const char*>(header), sizeof(header));
    unsigned long long offset = 100;
    // The walk stops below 0xFFFFFFFE bytes, so every offset / 2 written into a 32-bit index entry
    // fits.
    const unsigned long long limit = std::min<unsigned long long>(
        static_cast<unsigned long long>(size), 0xFFFFFFFEull);
    unsigned char record[8];
    while (offset + 8 <= limit && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(record, 1, 8, f) == 8)
    {
      // Content lengths are counted in 16-bit words; a stored 10 means 20 bytes.
      const unsigned long long content = 2ull * BigEndian32(record + 4);
      // Under 4 bytes cannot even hold the shape type. A record that runs past the end stops the
      // walk, and the records before it are kept.
      if (content < 4 || offset + 8 + content > limit)
        break;
      const size_t at = shx.size();
      shx.resize(at + 8);
      // Each 8-byte index entry holds the record offset and content length in words; a first
      // record at byte 100 is stored as 50.
      PutBigEndian32(shx, at, static_cast<uint32_t>(offset / 2));
      PutBigEndian32(shx, at + 4, static_cast<uint32_t>(content / 2));
      offset += 8 + content;
    }
    // Patches the header's file length (byte 24) to the index size in words; the header plus 3
    // entries is 124 bytes, stored as 62.
    PutBigEndian32(shx, 24, static_cast<uint32_t>(shx.size() / 2));
  }
  std::fclose(f);
  return ok;
}

// A field name of at most 10 bytes, cut at a character boundary.
std::string CutFieldName(const std::string& name, size_t bytes)
{
  if (name.size() <= bytes)
    return name;
  size_t end = bytes;
  // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut lands at the start of a
  // character. If "Ä" fills bytes 9-10 of "abcdefghiÄ", a 10-byte cut gives "abcdefghi".
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
    --end;
  return name.substr(0, end);
}

// The DBF field name for a property: its name when it fits and is new, else
// its first 10 bytes, else the first 8 with "_1", "_2" ... (first 7 with
// "_10" ...), whichever is not taken yet (ignoring letter case).
std::string MakeFieldName(const std::string& name, const std::vector<std::string>& taken)
{
  // DBF field names are compared without regard to letter case, so "Name" and "NAME" collide.
  auto isTaken = [&](const std::string& candidate) {
    return std::any_of(taken.begin(), taken.end(), [&](const std::string& t) {
      return strcasecmp(t.c_str(), candidate.c_str()) == 0;
    });
  };
  const std::string cut = CutFieldName(name, XBASE_FLDNAME_LEN_WRITE);
  // An empty name never returns here; it goes to the suffixed forms.
  if (!cut.empty() && !isTaken(cut))
    return cut;
  for (int k = 1; k < 100000; ++k)
  {
    const std::string suffix = "_" + std::to_string(k);
    // The prefix shrinks as the suffix grows: "_1" leaves two bytes less, "_10" three, so the
    // result keeps the same byte limit.
    const std::string candidate =
        CutFieldName(name, XBASE_FLDNAME_LEN_WRITE - suffix.size()) + suffix;
    if (!isTaken(candidate))
      return candidate;
  }
  // Reached only when every suffix up to 99999 is taken.
  return cut;
}

// The files that belong to a set besides the shape file, as extensions of
// its stem.
const char* const kSetExtensions[] = {".shp", ".shx", ".dbf", ".prj", ".cpg", ".idx",
                                      ".sbn", ".sbx", ".qix", ".shp.xml"};
// Puts the end-of-file mark 0x1A after the records of a DBF that ends
// right after them.
void AppendDbfEndMark(const std::string& path, unsigned long long end)
{
  FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f)
    return;
  // The mark is written only when the file ends exactly where the library says the records end; a
  // file of any other length is left as it is.
  if (std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == static_cast<long>(end))
    std::fputc(0x1A, f);
  std::fclose(f);
}
}  // namespace

c_WzShpConnection::c_WzShpConnection(const c_WzKeyValue& keys, const c_WzDbConnPool* pool)
    : c_WzDbConnection(keys, pool),
      m_ReadOnly(false),
      m_Utf8(false),
      m_Shp(nullptr),
      m_Dbf(nullptr),
      m_Unreadable(false),
      m_DbfCodePage(0),
      m_DbfMissingRecords(0)
{
  const char* readOnly = m_Keys.GetValue("readonly");
  // Unlike "utf8", this key accepts only the exact lowercase "true" or "1".
  m_ReadOnly = readOnly && (std::strcmp(readOnly, "true") == 0 || std::strcmp(readOnly, "1") == 0);
  m_Utf8 = IsTrueKey(m_Keys.GetValue("utf8"));
  const char* file = m_Keys.GetValue("file");
  m_ShpPath = file ? file : "";
  // Without a "file" key every path stays empty, and OpenFiles then opens nothing.
  if (!m_ShpPath.empty())
  {
    std::string stem;
    // The file name without its extension becomes the layer name, the default table name in
    // DescribeWzDbClass.
    SplitPath(m_ShpPath, stem, m_LayerName);
    // The sibling files share the stem; "/d/Roads.shp" gives "/d/Roads.dbf", "/d/Roads.shx" and so
    // on.
    m_DbfPath = stem + ".dbf";
    m_ShxPath = stem + ".shx";
    m_IdxPath = stem + ".idx";
    m_CpgPath = stem + ".cpg";
    m_PrjPath = stem + ".prj";
  }
}

c_WzShpConnection::~c_WzShpConnection()
{
  // Closing here also writes the DBF end-of-file mark for a changed writable DBF.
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
  // A SQL statement gets no table; the text is set after construction.
  statement->SetSql(sql);
  return statement;
}

bool c_WzShpConnection::OpenFiles() const
{
  // Reopening starts from nothing: the handles are closed and the error, code page and
  // missing-record state are reset.
  CloseFiles();
  ClearLastError();
  m_Unreadable = false;
  m_DbfCodePage = 0;
  m_DbfCodePageText.clear();
  m_DbfMissingRecords = 0;
  // File names are UTF-8 and so are this platform's file-name bytes.
  const char* access = m_ReadOnly ? "rb" : "r+b";
  SAHooks hooks;
  // The hooks route shapelib's file access through c_WzShpFileIo.
  c_WzShpFileIo::SetupHooks(hooks);
  std::string messages;
  // While this scope lives, shapelib messages are gathered into messages for the error texts
  // below.
  c_WzShpFileIo::c_MessageScope collect(messages);
  std::string problems;
  auto problem = [&](const std::string& text) {
    problems += (problems.empty() ? "" : "\n") + text;
  };

  if (!m_ShpPath.empty())
  {
    m_Shp = SHPOpenLL(m_ShpPath.c_str(), access, &hooks);
    // When the .shp does not exist at all, nothing is reported, so a set can consist of a DBF
    // only.
    if (!m_Shp && FileExists(m_ShpPath))
    {
      // The .shx is missing or unusable: the record offsets come from the
      // shape file itself.
      std::string shx;
      if (BuildShx(m_ShpPath, shx))
      {
        // The rebuilt index is held as a c_MemoryFile under the .shx path for the retry; in
        // read-only mode its last argument is empty.
        c_WzShpFileIo::c_MemoryFile rebuilt(m_ShxPath, std::move(shx),
                                            m_ReadOnly ? std::string() : m_ShxPath);
        std::string retryMessages;
        // Retry messages are kept apart and appended, so the first failure's messages stay in the
        // report.
        c_WzShpFileIo::c_MessageScope retry(retryMessages);
        m_Shp = SHPOpenLL(m_ShpPath.c_str(), access, &hooks);
        if (!m_Shp)
          messages += "\n" + retryMessages;
      }
      if (!m_Shp)
      {
        // A set marked unreadable makes DescribeWzDbClass return null.
        m_Unreadable = true;
        problem("the shape file " + m_ShpPath + " cannot be read: " + messages);
      }
    }
    // A failed layout check ends the open at once with e_ErrLibrary, whatever problems were
    // gathered before.
    if (m_Shp && !c_WzShpLibAccess::CheckLayout(m_Shp))
    {
      SHPClose(m_Shp);
      m_Shp = nullptr;
      m_Unreadable = true;
      SetLastError(e_ErrLibrary, std::string("the shapelib in use is not shapelib ") +
                                     c_WzShpLibAccess::GetWrittenForVersion());
      return false;
    }
    if (m_Shp)
      SHPSetFastModeReadObject(m_Shp, 1);
  }
  if (!m_DbfPath.empty())
  {
    // Cleared so that the DBF report carries only messages from opening the DBF.
    messages.clear();
    m_Dbf = DBFOpenLL(m_DbfPath.c_str(), access, &hooks);
    if (!m_Dbf && FileExists(m_DbfPath))
    {
      m_Unreadable = true;
      problem("the DBF file " + m_DbfPath + " cannot be read (its header is damaged or longer " +
              "than the file)" + (messages.empty() ? "" : ": " + messages));
    }
    if (m_Dbf && !c_WzShpLibAccess::CheckLayout(m_Dbf))
    {
      DBFClose(m_Dbf);
      m_Dbf = nullptr;
      // Also closes a shape file opened above, so no handle outlives the failure.
      CloseFiles();
      m_Unreadable = true;
      SetLastError(e_ErrLibrary, std::string("the shapelib in use is not shapelib ") +
                                     c_WzShpLibAccess::GetWrittenForVersion());
      return false;
    }
  }
  if (m_Dbf)
  {
    // After clamping, DBFGetRecordCount gives only the whole records, and the message adds the
    // missing ones back: a header of 100 with 97 whole records gives 3 missing, "holds 97 ... of
    // the 100".
    m_DbfMissingRecords = c_WzShpLibAccess::ClampDbfRecordCount(m_Dbf);
    if (m_DbfMissingRecords > 0)
      problem("the DBF file " + m_DbfPath + " holds " + std::to_string(DBFGetRecordCount(m_Dbf)) +
              " whole records of the " +
              std::to_string(DBFGetRecordCount(m_Dbf) + m_DbfMissingRecords) +
              " its header announces; the rest is cut off");
    if (!m_ReadOnly)
      DBFSetWriteEndOfFileChar(m_Dbf, 0);  // CloseFiles puts the mark
    const char* codePage = DBFGetCodePage(m_Dbf);
    m_DbfCodePageText = codePage ? codePage : "";
    // Any negative result from ParseCodePageText is stored as 0.
    m_DbfCodePage = std::max(0, c_WzCodePageConversion::ParseCodePageText(codePage));
  }
  // Gathered problems take precedence. e_ErrNoFiles is set only when nothing opened and nothing
  // was reported.
  if (!problems.empty())
    SetLastError(e_ErrOpen, problems);
  else if (!m_Shp && !m_Dbf)
    SetLastError(e_ErrNoFiles, "no file of the set " + m_ShpPath + " could be opened" +
                                   (messages.empty() ? "" : ": " + messages));
  // True as soon as either file opened, even when a problem was recorded.
  return m_Shp || m_Dbf;
}

void c_WzShpConnection::CloseFiles() const
{
  std::string messages;
  c_WzShpFileIo::c_MessageScope collect(messages);
  if (m_Shp)
    SHPClose(m_Shp);
  if (m_Dbf)
  {
    // Writable DBFs are written without the end-of-file mark after each
    // record (writing it made every appended record seek back over it);
    // the mark is put after the last record here.
    const bool changed = !m_ReadOnly && c_WzShpLibAccess::IsDbfUpdated(m_Dbf);
    // Both values are read before DBFClose, because the handle cannot be asked afterwards.
    const unsigned long long end = c_WzShpLibAccess::GetDbfDataEnd(m_Dbf);
    DBFClose(m_Dbf);
    if (changed)
      AppendDbfEndMark(m_DbfPath, end);
  }
  // Nulling both handles makes repeated calls harmless.
  m_Shp = nullptr;
  m_Dbf = nullptr;
}

int c_WzShpConnection::GetShpRecordCount() const
{
  int records = 0;
  // Without a shape file the count is 0.
  if (m_Shp)
    SHPGetInfo(m_Shp, &records, nullptr, nullptr, nullptr);
  return records;
}

bool c_WzShpConnection::IsShortenedName(const char* name) const
{
  for (const auto& shortened : m_ShortenedNames)
    if (name && strcasecmp(shortened.first.c_str(), name) == 0)
      return true;
  return false;
}

int c_WzShpConnection::FindDbfField(const char* name) const
{
  // -1 means no field, as DBFGetFieldIndex also returns for an unknown name.
  if (!m_Dbf || !name)
    return -1;
  // The full names CreateTable was given come first: "POPULATION" may be
  // stored as POPULATI_1 when an earlier longer name took POPULATION.
  for (const auto& shortened : m_ShortenedNames)
    if (strcasecmp(shortened.first.c_str(), name) == 0)
      return shortened.second;
  return DBFGetFieldIndex(m_Dbf, name);
}

int c_WzShpConnection::GetDbfRecordCount() const
{
  return m_Dbf ? DBFGetRecordCount(m_Dbf) : 0;
}

std::string c_WzShpConnection::ReadPrjFile(const std::string& path)
{
  std::string result;
  // A missing or unopenable file gives an empty text, which callers treat as no projection.
  FILE* f = path.empty() ? nullptr : std::fopen(c_WzShpFileIo::FindCaseInsensitive(path).c_str(), "r");
  if (!f)
    return result;
  std::string line;
  char chunk[1024];
  // fgets reads at most 1023 characters, so a long line arrives in several chunks and is joined in
  // line.
  while (std::fgets(chunk, sizeof(chunk), f))
  {
    line.append(chunk);
    const bool complete = !line.empty() && line.back() == '\n';
    if (complete)
      line.pop_back();
    if (line.size() > kMaxPrjLine)
      break;  // a longer line ends the text and is left out
    // A last line without a newline is still taken, because feof is set by then.
    if (!complete && !std::feof(f))
      continue;  // the line goes on in the next chunk
    if (result.size() + line.size() > kMaxPrjText)
    {
      result.clear();
      break;
    }
    // Lines are joined without any separator.
    result += line;
    line.clear();
  }
  std::fclose(f);
  return result;
}

const c_WzDbClassDefinition* c_WzShpConnection::DescribeWzDbClass(const char* table) const
{
  const std::string name = table ? table : m_LayerName;
  // Definitions are cached per name, and the newest entry is found first.
  for (auto it = m_Classes.rbegin(); it != m_Classes.rend(); ++it)
    if (it->first == name)
      return it->second.get();
  if (!m_Shp && !m_Dbf)
  {
    // An earlier error, such as the reason OpenFiles gave, is kept.
    if (GetLastErrCode() == 0)
      SetLastError(e_ErrNoFiles, "no file of the set " + m_ShpPath + " is open");
    return nullptr;
  }
  if (m_Unreadable)
    return nullptr;  // OpenFiles said why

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
    int type = 0;
    SHPGetInfo(m_Shp, nullptr, &type, nullptr, nullptr);
    // When the shape type yields no kinds (0), the geometry types stay at their defaults.
    if (const int kinds = c_WzShpUtil::GetShapeGeomKinds(type))
      geom->SetAllowedSpecificGeomTypes(kinds);
    // Z types carry measures too; a table made from this definition gets
    // the same kind of ordinates.
    if (c_WzShpUtil::IsShapeTypeZ(type))
      geom->SetIsZ(true);
    else if (c_WzShpUtil::IsShapeTypeM(type))
      geom->SetIsM(true);
    const std::string prj = ReadPrjFile(m_PrjPath);
    std::string proj4;
    // A .prj that cannot be converted leaves the geometry without a spatial reference.
    if (!prj.empty() && c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(prj.c_str(), proj4))
      geom->GetSrsDesc().SetProj4(proj4.c_str());
    def->AddPropDefintion(geom, false);
    def->SetDefaultGeometryPropertyName("GEOMETRY");
  }

  if (m_Dbf)
  {
    // In UTF-8 mode every text handed out is UTF-8, whatever the set holds.
    if (m_Utf8)
      def->SetCodePage("65001");
    else if (!m_DbfCodePageText.empty())
      def->SetCodePage(m_DbfCodePageText.c_str());
    c_WzShpUtil::AddDbfFieldsToWzClass(m_Dbf, def.get());
  }

  // Later calls with this name return the same object. Growing m_Classes moves only the owning
  // pointers, so earlier returned pointers stay valid.
  m_Classes.emplace_back(name, std::move(def));
  return m_Classes.back().second.get();
}

bool c_WzShpConnection::CreateTable(c_WzDbClassDefinition& def) const
{
  CloseFiles();
  ClearLastError();
  m_ShortenedNames.clear();
  if (m_ShpPath.empty())
  {
    SetLastError(e_ErrCreate, "the connection has no \"file\" key");
    return false;
  }
  // The stem is m_DbfPath without ".dbf". Only these three files block creation; a leftover .prj
  // or .cpg does not.
  for (const char* ext : {".shp", ".shx", ".dbf"})
  {
    const std::string path = m_DbfPath.substr(0, m_DbfPath.size() - 4) + ext;
    if (FileExists(path))
    {
      SetLastError(e_ErrExists, "the file set " + m_ShpPath +
                                    " exists; delete it (DeleteTable) before creating it anew");
      return false;
    }
  }
  std::vector<std::string> made;
  if (CreateFileSet(def, made))
    return true;
  // All or nothing: what was made goes again.
  CloseFiles();
  m_ShortenedNames.clear();
  for (const std::string& path : made)
    std::remove(path.c_str());
  return false;
}

bool c_WzShpConnection::CreateFileSet(c_WzDbClassDefinition& def,
                                      std::vector<std::string>& made) const
{
  SAHooks hooks;
  c_WzShpFileIo::SetupHooks(hooks);
  std::string messages;
  c_WzShpFileIo::c_MessageScope collect(messages);
  auto fail = [&](const std::string& what) {
    SetLastError(e_ErrCreate, what + (messages.empty() ? "" : ": " + messages));
    return false;
  };
  // Without a default geometry only the DBF (and possibly .cpg) is made.
  const c_WzDbProperty* geom = def.GetDefaultGeometry();
  if (geom)
  {
    const int type = c_WzShpUtil::GetShpGeomType(geom);
    if (type == c_WzShpUtil::e_ShpNull)
      return fail("no shape type holds the geometry kinds of column " + geom->GetPropNameU8());
    // CreateTable made sure these did not exist.
    made.push_back(m_ShpPath);
    made.push_back(m_ShxPath);
    m_Shp = SHPCreateLL(m_ShpPath.c_str(), type, &hooks);
    if (!m_Shp)
      return fail("the shape file " + m_ShpPath + " could not be created");
    SHPSetFastModeReadObject(m_Shp, 1);
    // The "prjinfo" text is written as given, only when it is not empty.
    const char* prjInfo = m_Keys.GetValue("prjinfo");
    if (prjInfo && *prjInfo)
    {
      FILE* f = std::fopen(m_PrjPath.c_str(), "w");
      if (f)
        made.push_back(m_PrjPath);
      const bool written = f && std::fputs(prjInfo, f) >= 0;
      // The close result is checked too, since buffered write errors can show only at close.
      if ((f && std::fclose(f) != 0) || !written)
        return fail("the projection file " + m_PrjPath + " could not be written");
    }
  }

  made.push_back(m_DbfPath);
  // A .cpg that already existed is not listed, so a rollback never removes it.
  if (!FileExists(m_CpgPath))
    made.push_back(m_CpgPath);
  m_Dbf = DBFCreateLL(m_DbfPath.c_str(), "utf-8", &hooks);
  if (!m_Dbf)
    return fail("the DBF file " + m_DbfPath + " could not be created");
  DBFSetWriteEndOfFileChar(m_Dbf, 0);  // CloseFiles puts the mark
  std::vector<std::string> taken;
  const c_wzdbClassProperties* props = def.GetProperties();
  for (int i = 0; i < props->GetCount(); ++i)
  {
    const c_WzDbProperty* prop = props->Get(i);
    c_WzShpUtil::t_DbfFieldType type;
    int width = 0;
    int decimals = 0;
    // Properties that GetDbfFieldDataType rejects get no DBF field.
    if (!c_WzShpUtil::GetDbfFieldDataType(prop, type, width, decimals))
      continue;
    // Dates become 'D', doubles and integers 'N', and everything else 'C'.
    char kind = 'C';
    if (type == c_WzShpUtil::e_DbfDate)
      kind = 'D';
    else if (type == c_WzShpUtil::e_DbfDouble || type == c_WzShpUtil::e_DbfInteger)
      kind = 'N';
    const std::string& name = prop->GetPropNameU8();
    const std::string fieldName = MakeFieldName(name, taken);
    const int field = DBFAddNativeFieldType(m_Dbf, fieldName.c_str(), kind, width, decimals);
    if (field < 0)
      return fail("the DBF field " + fieldName + " for column " + name + " could not be added");
    taken.push_back(fieldName);
    // Renamed columns are remembered with their field index, so FindDbfField finds them by their
    // full name.
    if (fieldName != name)
      m_ShortenedNames.emplace_back(name, field);
  }
  return true;
}

bool c_WzShpConnection::DeleteTable(const char*) const
{
  CloseFiles();
  ClearLastError();
  m_ShortenedNames.clear();
  // Without a "file" key there is nothing to delete, which counts as success; the table argument
  // is never used.
  if (m_ShpPath.empty())
    return true;
  const std::string stem = m_DbfPath.substr(0, m_DbfPath.size() - 4);
  // Only '/' splits folder from name here, unlike SplitPath.
  const size_t slash = stem.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : stem.substr(0, slash);
  const std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
  std::vector<std::string> doomed;
  // Names are matched without regard to letter case, so "ROADS.SHP" is removed along with
  // "roads.dbf". A folder that cannot be opened removes nothing and still returns true.
  if (DIR* dir = ::opendir(folder.c_str()))
  {
    while (dirent* e = ::readdir(dir))
      for (const char* ext : kSetExtensions)
        if (strcasecmp(e->d_name, (base + ext).c_str()) == 0)
          doomed.push_back((slash == std::string::npos ? std::string() : folder + "/") + e->d_name);
    ::closedir(dir);
  }
  std::string failed;
  // Every matching file is tried; all failures are reported together.
  for (const std::string& path : doomed)
    if (std::remove(path.c_str()) != 0)
      failed += (failed.empty() ? "" : ", ") + path;
  if (!failed.empty())
  {
    SetLastError(e_ErrDelete, "could not remove " + failed);
    return false;
  }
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

// -1 without a definition or shape file. Otherwise the count comes from the shape file header, not
// the DBF.
long long c_WzShpConnection::GetFeatureCount(const c_WzDbClassDefinition* def) const
{
  return def && m_Shp ? GetShpRecordCount() : -1;
}

// These index and table queries always answer false for this connection.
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
  // Closing before leaving the pool writes the DBF end mark and releases both files.
  CloseFiles();
}

void c_WzShpConnection::CloseInternal() const
{
  CloseFiles();
}
