// How much of its files' metadata a run needs, so that the readers can leave out what nobody will ask for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// How much of a file's metadata a reader reads. A run that names photos by the date they were taken needs a
// handful of values of each, and reading every value of a photo costs many times what renaming it does.
enum class TMetaNeed : std::uint8_t {
    Everything = 0, // every value: the desktop program's columns and details panel, tags chosen later
    MediaDate = 1,  // at least the values the media date and its sub-second text are taken from
    Nothing = 2,    // no value: the file is not read at all
    // The values of a few named fields and of those they are derived from (a TMetaFieldSet). Only readers that
    // say so read that way; every other one reads everything.
    Fields = 3,
};

// The field names a Fields need reads, with A to Z lowered as the dictionaries store their keys. Made once for
// a run and shared by every reader that reads for it.
class TMetaFieldSet {
public:
    explicit TMetaFieldSet(std::vector<std::string> names);
    // Whether the name (any letter case) is one of them.
    bool Has(std::string_view name) const;
    const std::vector<std::string>& Names() const { return names_; }

private:
    std::vector<std::string> names_; // lowered, sorted, each once
};
using TMetaFields = std::shared_ptr<const TMetaFieldSet>;

// What a pattern, a method list or a run asks of its files' metadata: a need, and for Fields the names.
struct TMetaRequest {
    TMetaNeed Need = TMetaNeed::Nothing;
    std::vector<std::string> Fields; // for Fields: the names as the pattern gives them

    bool operator==(const TMetaRequest&) const = default;
};

// The wider of two needs (Everything covers MediaDate and Fields, each of which covers Nothing). MediaDate and
// Fields together need Everything: no reader reads both ways at once.
TMetaNeed WiderMetaNeed(TMetaNeed a, TMetaNeed b);
// The wider of two requests; two Fields requests read the names of both.
TMetaRequest WiderMetaRequest(TMetaRequest a, const TMetaRequest& b);
// Whether a reader that read for need holds the value of the key (any letter case) as one that read
// everything does: only the keys the media date is taken from, and its own derived names, for MediaDate; only
// the named ones for Fields.
bool MetaNeedHoldsKey(TMetaNeed need, std::string_view key, const TMetaFieldSet* fields = nullptr);

} // namespace qorv
