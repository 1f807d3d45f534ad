// Fuzz target: a shapefile set (.shp, .shx, .dbf, .prj, .cpg) built from the
// input bytes in a scratch folder, opened through the plug-in and read row by
// row, every column with every getter, plain, with an intersect filter, and
// in UTF-8 mode with a column list (the columns backwards), an envelope, a
// filter text, a limit and an offset; then opened writable and written to.
//
// Input: a sequence of chunks, each a kind byte (0 .shp, 1 .shx, 2 .dbf,
// 3 .prj, 4 .cpg; others ignored), a 32-bit little-endian length (cut to the
// bytes left) and the bytes. A kind given twice keeps the last chunk; kinds
// not given leave their file out.
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/frame/c_WzKeyValue.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
const char* const kExtensions[] = {".shp", ".shx", ".dbf", ".prj", ".cpg"};

std::string& Folder()
{
  static std::string folder = [] {
    char pattern[] = "/tmp/wzshp_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

void ReadAll(c_WzDbStatement* s)
{
  unsigned long sink = 0;
  const int columns = s->GetPropertyCount();
  while (s->ReadNext())
  {
    for (int i = -1; i <= columns; ++i)
    {
      sink += s->IsNull(i);
      sink += static_cast<unsigned long>(s->GetInt64(i));
      const double d = s->GetDouble(i);
      sink += d == d ? 1 : 0;
      sink += std::strlen(s->GetStringU8(i));
      sink += s->GetDateTime(i)->GetYear();
      sink += std::strlen(s->GetDateTimeText(i));
      int size = 0;
      s->GetGeometryFgf(i, size);
      sink += static_cast<unsigned long>(size);
      c_WzDbValue value;
      s->GetWzDbValue(i, value);
    }
  }
  if (sink == 42)
    std::fputc(' ', stderr);  // keeps the reads from being dropped
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string files[5];
  bool present[5] = {false, false, false, false, false};
  size_t pos = 0;
  while (pos + 5 <= size)
  {
    const unsigned kind = data[pos];
    uint32_t length;
    std::memcpy(&length, data + pos + 1, 4);
    pos += 5;
    const size_t take = std::min<size_t>(length, size - pos);
    if (kind < 5)
    {
      files[kind].assign(reinterpret_cast<const char*>(data + pos), take);
      present[kind] = true;
    }
    pos += take;
  }
  const std::string stem = Folder() + "/set";
  for (int k = 0; k < 5; ++k)
  {
    const std::string path = stem + kExtensions[k];
    std::remove(path.c_str());
    if (!present[k])
      continue;
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
      std::fwrite(files[k].data(), 1, files[k].size(), f);
      std::fclose(f);
    }
  }
  const std::string shp = stem + ".shp";

  {
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), true, nullptr));
    if (conn.f() && conn->DescribeWzDbClass(nullptr))
    {
      conn->GetFeatureCount(conn->DescribeWzDbClass(nullptr));
      c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
      if (select->Prepare() && select->Execute() == e_Row)
        ReadAll(select.f());
      c_WzDbStatementScope filtered(conn->CreateStatement_Select(nullptr));
      c_WzDbGeometry window;
      window.ParseFromWkt("POLYGON((-10 -10, 10 -10, 10 10, -10 10, -10 -10))");
      filtered->SetFilter_Intersect(&window, "GEOMETRY");
      if (filtered->Prepare() && filtered->Execute() == e_Row)
        ReadAll(filtered.f());
    }
  }
  {
    c_WzKeyValue keys;
    keys.SetKey("file", shp.c_str());
    keys.SetKey("readonly", "1");
    keys.SetKey("utf8", "yes");
    c_WzDbProvider* provider = c_WzDb::GetProvider_Shp(nullptr);
    c_WzDbConnectionScope conn(provider ? provider->GetConnection(keys) : nullptr);
    if (conn.f() && conn->DescribeWzDbClass(nullptr))
    {
      c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
      c_WzDbEnvelope box;
      box.Set(-100, -100, 100, 100);
      select->SetFilter_Envelope(&box, nullptr);
      // Names the set does not have make the filter fail; that is read too.
      select->SetFilter_Sql(conn->DescribeWzDbClass(nullptr)->GetProperties()->GetCount() > 2
                                ? "__FeatID >= 0 or 1 = 1"
                                : "__FeatID >= 1");
      select->SetRowOffset(1);
      select->SetRowLimit(5);
      // Names with separators in them are cut and fail the select; that is
      // read too.
      const c_wzdbClassProperties* props = conn->DescribeWzDbClass(nullptr)->GetProperties();
      std::string list;
      for (int i = props->GetCount() - 1; i >= 0; --i)
        list += props->Get(i)->GetPropNameU8() + (i ? "," : "");
      select->SetColumnList(list.c_str());
      if (select->Prepare() && select->Execute() == e_Row)
        ReadAll(select.f());
    }
  }

  // Writing into the hostile set: an update of record 0 and an insert, both
  // with the values of the first row.
  {
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
    const c_WzDbClassDefinition* def = conn.f() ? conn->DescribeWzDbClass(nullptr) : nullptr;
    if (def)
    {
      c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
      if (select->Prepare() && select->Execute() == e_Row && select->ReadNext())
      {
        c_WzDbBindPropertyVector values;
        values.AddEqualColumnNames_Rdr(select.f(), def);
        for (int i = 0; i < values.GetCount(); ++i)
        {
          c_WzDbBindProperty* bind = values.Get(i);
          const int column = select->GetPropertyIndex(bind->GetDestColumnName());
          c_WzDbValue value;
          select->GetWzDbValue(column, value);
          bind->SetValue_Copy(value);
        }
        c_WzDbBindPropertyVector filter;
        filter.SetInt64("__FeatID", 0);
        c_WzDbStatementScope update(conn->PrepareStatement_Update(nullptr, &values, &filter));
        update->Execute();
        c_WzDbStatementScope insert(conn->PrepareStatement_Insert(nullptr, &values));
        insert->Execute();
        c_WzDbStatementScope remove(conn->PrepareStatement_Delete(nullptr, &filter));
        remove->Execute();
      }
    }
  }
  return 0;
}
