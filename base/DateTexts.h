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
// Metadata dates: the ISO 8601 forms of XMP ("2021", "2021-05", "2021-05-06", "2021-05-06T10:11+02:00",
// "2021-05-06T10:11:12.5Z"; left-out parts are the start of their period, the zone is not applied), and any other
// text of at least 19 bytes read at the positions above ("2021:05:06 10:11:12"); a leading "utc" (any case) marks
// universal time, converted to local time with the offset in force on that date. 0 for anything that is not a
// date; never raises.
TDateTime ParseMetaDateTime(std::string_view text);

// "yyyymmdd".
std::string DateToYYYYMMDD(TDateTime value);
// Year from bytes 1-4, month from 5-6, day from 7-8; raises EConvertError on any bad part.
TDateTime YYYYMMDDToDate(std::string_view text);
TDateTime YYYYMMDDToDateDef(std::string_view text, TDateTime fallback);

} // namespace qorv
