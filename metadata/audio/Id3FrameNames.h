// The two lookup tables of the ID3v2 tag reader: which frames are read and under which field name their text is
// stored, and the names of the numbered genres. The field names are the keys tags and scripts ask for, so their
// spelling (blanks and capitals included) is part of the program's interface.
#pragma once

#include <string_view>

namespace qorv::audio {

// The field name of a frame id (compared exactly: "tit2" is not "TIT2"); empty for a frame that is not read.
std::string_view FindId3FieldName(std::string_view frameId);
// The name of a numbered genre (0 to 191); empty for any other number.
std::string_view FindId3Genre(int number);

} // namespace qorv::audio
