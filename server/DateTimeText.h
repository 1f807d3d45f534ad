// Date-time texts of the table server.
//
// Clients send date-times in the dotted form ("04.03.2021 05:06:07") or the
// ISO form ("2021-03-04 05:06:07" or with a 'T'), a date only or a time
// only, seconds with an optional fraction. The reader takes the whole text:
// nothing may follow the last field, and the fraction is kept (as the 32-bit
// float the row stream carries).
//
// The store keeps date-times as a canonical text that sorts in time order:
// "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss[.f]" and, for a time only, " hh:mm:ss[.f]"
// (the leading blank sorts it before every date). Seconds are two digits and
// the shortest fraction that reads back to the same float.
#pragma once

#include "ServerValue.h"

#include <string>
#include <string_view>

namespace WzServe
{
// Reads one date-time text (blanks around it ignored). False, `out`
// unchanged, when the text is not one of the forms or a field is out of
// range (year 0..9999, month 1..12, day 1..31, hour 0..24, minute 0..59,
// seconds 0 to below 60).
bool ParseDateTimeText(std::string_view text, s_DateTime& out);

// Appends the canonical sortable text; the canonical text reads back with
// ParseDateTimeText to the same fields.
void AppendSortableDateTime(std::string& out, const s_DateTime& value);

// Appends the seconds as two integer digits and the shortest fraction that
// reads back to the same float ("07", "07.5").
void AppendSeconds(std::string& out, float seconds);
}  // namespace WzServe
