// Tag patterns: 'IMG_<Img Year><Img Month>_<Inc Nr:001>' parsed once into segments (literal text, tags with
// their parameters, alternatives and modifiers, conditional delimiters), kept in a process-wide cache by
// their exact text, and expanded per item.
#pragma once

#include "tags/TagSegments.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorv {

class TRenInfo;
class TRunContext;

class EInvalidTagsException : public std::runtime_error {
public:
    EInvalidTagsException() : std::runtime_error("Invalid tags") {}
};

class TPreparedTags;
// Prepared patterns are shared: the cache may be emptied while a caller (a sort, a method) still holds one.
using TPreparedTagsPtr = std::shared_ptr<const TPreparedTags>;

class TPreparedTags {
public:
    // Parses a pattern; raises EInvalidTagsException when its counts of "<" and ">" differ.
    explicit TPreparedTags(std::string_view pattern);

    std::vector<std::unique_ptr<TPreparedSegment>> Segments;
    bool HasTags = false;

    // The pattern's text for one item; a tag whose evaluation raises gives the item status 116 and nothing.
    // Tags read and update the run state of context (counters, random values, the run's date and items).
    std::string Evaluate(TRenInfo& item, int index, TRunContext& context) const;
    // The same text written to `result` (emptied first), for callers that reuse one buffer for every item.
    void EvaluateInto(std::string& result, TRenInfo& item, int index, TRunContext& context) const;

    // The cached prepared form, parsed on first use; null when the pattern cannot be parsed.
    static TPreparedTagsPtr GetPrepared(std::string_view pattern);
    // The pattern itself when it holds no "<"; else its expansion; empty when it cannot be parsed.
    static std::string ReplaceTags(std::string_view pattern, TRenInfo& item, int index, TRunContext& context);
    static bool TagsBalanced(std::string_view pattern);
    // The modifier named by a raw parameter text; None for an empty text, one starting with a digit, or an
    // unknown word (letter case of A to Z ignored).
    static TTagModifier GetModifierKind(std::string_view text);

    // The prepared form as one line, for tests and diagnostics. Segments are separated by a blank: literal
    // text as 'text' (with \\, \' and \xNN escapes), a delimiter as ~'text', a tag as <name ...>. A tag's
    // name is followed by "?" when it is valued from metadata, or by "@" and the part after its first blank
    // when that part found the registry entry; then come its own parameters ('p'), its alternatives (|'text'
    // or |<name>) and its modifiers (:word or :word('a','b')). 'IMG_<Inc Nr|x:001:upper>' dumps as
    // 'IMG_' <inc nr '001' |'x' :upper>.
    std::string Dump() const;
};

class TPreparedTagsCache {
public:
    // The stored pattern, else a new one (which may raise EInvalidTagsException; nothing is stored then).
    TPreparedTagsPtr GetOrAdd(std::string_view pattern);
    // Drops every stored pattern; holders keep theirs alive.
    void FreeAll();
    std::size_t Count() const { return patterns_.size(); }

private:
    // Lets a pattern be looked up by its view, without copying it first.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, TPreparedTagsPtr, TextHash, std::equal_to<>> patterns_;
};

TPreparedTagsCache& PreparedTagsCache();

} // namespace qorv
