// How much of its files' metadata a run needs, so that the readers can leave out what nobody will ask for.
#pragma once

#include <cstdint>
#include <string_view>

namespace qorv {

// How much of a file's metadata a reader reads. A run that names photos by the date they were taken needs a
// handful of values of each, and reading every value of a photo costs many times what renaming it does.
enum class TMetaNeed : std::uint8_t {
    Everything = 0, // every value: the desktop program's columns and details panel, tags chosen later
    MediaDate = 1,  // at least the values the media date and its sub-second text are taken from
    Nothing = 2,    // no value: the file is not read at all
};

// The wider of two needs (Everything covers MediaDate covers Nothing).
TMetaNeed WiderMetaNeed(TMetaNeed a, TMetaNeed b);
// Whether a reader that read for need holds the value of the key (any letter case) as one that read
// everything does: only the keys the media date is taken from, and its own derived names, for MediaDate.
bool MetaNeedHoldsKey(TMetaNeed need, std::string_view key);

} // namespace qorv
