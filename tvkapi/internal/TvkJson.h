// The JSON texts of the protocol: request bodies written by hand (exact
// numbers, every string escaped) and answers read with POCO's parser into the
// library's objects. Anything in an answer that does not have the expected
// shape throws c_WzException (e_ErrAnswer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvkapi
{
class c_TvkTable;
class c_TvkTableVector;
class c_TvkEnvelope;

namespace internal
{
namespace TvkJson
{
// Appends `text` as a JSON string (quotes, backslashes and control
// characters escaped; other bytes as they are).
void AppendString(std::string& out, const std::string& text);
// Appends the shortest text that reads back to `value`; null for NaN and
// the infinities, which JSON cannot carry.
void AppendNumber(std::string& out, double value);
void AppendNumber(std::string& out, int64_t value);
// Appends [minX,minY,maxX,maxY].
void AppendEnvelope(std::string& out, const c_TvkEnvelope& envelope);
// Appends the definition of a table to create: name, columns with type and
// flags, identity columns, default geometry column (stamps are the
// server's).
void AppendTableDefinition(std::string& out, const c_TvkTable& table);

// {"tables":[<table>, ...]}: appends one description per element.
void ReadTablesAnswer(const std::string& body, c_TvkTableVector& out);
// {"names":[...]}: the names of a table list.
void ReadTableNames(const std::string& body, std::vector<std::string>& out);
// The header of a row stream.
struct s_RowStreamHeader
{
  std::vector<std::pair<std::string, int>> m_Columns;  // name, type code
  int64_t m_DataEpochTime = 0;
  std::unique_ptr<c_TvkTable> m_Table;  // when the header carries one
};
void ReadRowStreamHeader(const char* data, size_t size, s_RowStreamHeader& out);
// {"affected":n,"version":v}
void ReadWriteAnswer(const std::string& body, int64_t& affected, int64_t& version);
// The message of {"error":{"status":..,"message":".."}}; false when the
// body is not such an answer.
bool ReadErrorMessage(const std::string& body, std::string& message);
}  // namespace TvkJson
}  // namespace internal
}  // namespace tvkapi
