// s_TvkDateTime: a date-time value of a row: a date, a time of day or both,
// without time zone. -1 marks an absent part (year, month and day for a time
// only; hour and minute for a date only, whose seconds are then 0).
#pragma once

#include <cstdint>

namespace tvkapi
{
struct s_TvkDateTime
{
  int16_t m_Year = -1;
  int8_t m_Month = -1;
  int8_t m_Day = -1;
  int8_t m_Hour = -1;
  int8_t m_Minute = -1;
  float m_Seconds = 0;
};
}  // namespace tvkapi
