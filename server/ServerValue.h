// The values a table server moves: the column type codes of the protocol, a
// date-time of six fields and one typed cell value. Values are plain data;
// texts, blobs and FGF geometry bytes live in the cell's byte string.
#pragma once

#include <cstdint>
#include <string>

namespace WzServe
{
// Column type codes of the protocol (the value type numbers of the library).
enum e_ColumnType : int
{
  e_TypeDateTime = 3,
  e_TypeDouble = 5,
  e_TypeInt64 = 9,
  e_TypeTextU16 = 10,
  e_TypeTextU8 = 11,
  e_TypeBlob = 12,
  e_TypeGeometry = 14
};

// Whether `code` is one of the codes above.
bool IsColumnTypeCode(int code);
// A short name for messages ("int64", "date-time" ...).
const char* ColumnTypeName(int code);
inline bool IsTextType(int code) { return code == e_TypeTextU16 || code == e_TypeTextU8; }

// A date, a time of day, or both: year, month and day -1 without a date;
// hour and minute -1 (seconds 0) without a time.
struct s_DateTime
{
  int16_t year = -1;
  int8_t month = -1;
  int8_t day = -1;
  int8_t hour = -1;
  int8_t minute = -1;
  float seconds = 0;

  bool HasDate() const { return year >= 0; }
  bool HasTime() const { return hour >= 0; }
  bool operator==(const s_DateTime& o) const
  {
    return year == o.year && month == o.month && day == o.day && hour == o.hour &&
           minute == o.minute && seconds == o.seconds;
  }
};

// The bounding box of a geometry value; `set` false for an empty geometry.
struct s_Box
{
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool set = false;
};

// One cell value.
struct s_Value
{
  enum e_Kind : uint8_t
  {
    e_Null,
    e_Int64,
    e_Double,
    e_Text,      // UTF-8 in bytes
    e_Blob,      // bytes
    e_DateTime,  // dateTime
    e_Geometry   // FGF in bytes, its box in box
  };

  e_Kind kind = e_Null;
  int64_t i = 0;
  double d = 0;
  s_DateTime dateTime;
  s_Box box;
  std::string bytes;

  bool IsNull() const { return kind == e_Null; }
  void SetNull()
  {
    kind = e_Null;
    bytes.clear();
  }
};
}  // namespace WzServe
