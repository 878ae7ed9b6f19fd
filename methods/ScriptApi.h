// What user scripts of the Script method can reach besides the language itself: the native functions bound
// as globals (logging, tags, metadata, CSV and ExifTool values, item properties, guarded file reads, date
// formatting), on which the prelude of a run builds the objects scripts use ("app", "log", the item proxies).
#pragma once

#include "platform/DateTime.h"

#include <string_view>

namespace qorv {

class TScriptEngine;
class TScriptRun;

// Binds the nine natives of the script API to engine; they reach the items through run.
void RegisterScriptApi(TScriptEngine& engine, TScriptRun& run);

// A date text written by a script (ISO 8601 as Date.toISOString gives it, or "yyyy-mm-dd hh:nn:ss"): year,
// month, day, hour, minute and second at bytes 1-4, 6-7, 9-10, 12-13, 15-16 and 18-19, milliseconds ignored,
// as local time, or as universal time when the text holds a "Z" or "z" anywhere. 0 when it cannot be read.
TDateTime ParseScriptDateTime(std::string_view text);

} // namespace qorv
