// Dates as texts: the stored and displayed forms, metadata dates, and compact "yyyymmdd" dates.
#pragma once

#include "platform/DateTime.h"

#include <string>
#include <string_view>

namespace qorv {

// "yyyy-mm-dd hh:nn:ss": the first for stored values (undo files, scripts), the second for the item date
// texts of lists.
std::string FormatIsoDateTime(TDateTime value);
std::string FormatDisplayDateTime(TDateTime value);

// A text of exactly 19 bytes with year, month, day, hour, minute and second at bytes 1-4, 6-7, 9-10,
// 12-13, 15-16 and 18-19 (the bytes between are not checked); raises EConvertError for a part that is not a
// number or a date that does not exist. Any other length gives 0.
TDateTime ParseIsoDateTime(std::string_view text);
// Metadata dates such as "2021:05:06 10:11:12" or "2021-05-06T10:11:12+02:00", read at the same positions;
// a leading "utc" (any case) marks universal time, converted to local time with the offset in force on that
// date. 0 for anything that is not a date; never raises.
TDateTime ParseMetaDateTime(std::string_view text);

// "yyyymmdd".
std::string DateToYYYYMMDD(TDateTime value);
// Year from bytes 1-4, month from 5-6, day from 7-8; raises EConvertError on any bad part.
TDateTime YYYYMMDDToDate(std::string_view text);
TDateTime YYYYMMDDToDateDef(std::string_view text, TDateTime fallback);

} // namespace qorv
