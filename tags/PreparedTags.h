// Tag patterns: 'IMG_<Img Year><Img Month>_<Inc Nr:001>' parsed once into segments (literal text, tags with
// their parameters, alternatives and modifiers, conditional delimiters), kept in a process-wide cache by
// their exact text, and expanded per item.
#pragma once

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
class TTagParser;

class EInvalidTagsException : public std::runtime_error {
public:
    EInvalidTagsException() : std::runtime_error("Invalid tags") {}
};

// Modifier kinds; the numbers are those of the modifier-name table.
enum class TTagModifier : std::uint8_t {
    None = 0,
    Substr = 1,
    RSubstr = 2,
    Remove = 3,
    Replace = 4,
    Lower = 5,
    Upper = 6,
    Word = 7,
    Append = 8,
    Prepend = 9,
    Pad = 10,
    Add = 11,
    Subtract = 12,
    Trim = 13,
    Prefix = 14,
    Suffix = 15,
    Insert = 16,
    Default = 17,
    Alt = 18,
    TitleCase = 19,
    Divide = 20,
    Multiply = 21,
};

using TTagParams = std::vector<std::string>;

// A tag's handler: a member of the registry that computes the tag's value from the tag's own parameters, the
// item's 0-based index in the caller's list, the item, and the context of the run it is evaluated for.
using TTagHandler = std::string (TTagParser::*)(const TTagParams& params, int index, TRenInfo& item,
                                                TRunContext& context);

struct TTagMethod {
    TTagHandler Handler = nullptr;
    bool ZeroPad = false;
    // Leading parameters that always belong to the tag, even when they spell a modifier word.
    int FixedParams = 0;
    // The value comes from the file's content (metadata, checksums): a file that cannot be read fails the item.
    bool ReadsContent = false;
};

enum class TSegmentKind : std::uint8_t { Str, Param, Modifier, Alternative, Tag, Delimiter };

struct TPreparedSegment {
    explicit TPreparedSegment(TSegmentKind kind) : Kind(kind) {}
    virtual ~TPreparedSegment() = default;
    const TSegmentKind Kind;
    std::string Text;
    bool Quoted = false;
};

struct TStrSegment : TPreparedSegment {
    TStrSegment() : TPreparedSegment(TSegmentKind::Str) {}
};

struct TParamSegment : TPreparedSegment {
    TParamSegment() : TPreparedSegment(TSegmentKind::Param) {}
};

struct TTagModifierSegment : TPreparedSegment {
    TTagModifierSegment() : TPreparedSegment(TSegmentKind::Modifier) {}
    TTagModifier ModifierKind = TTagModifier::None;
    TTagParams Arguments;
};

struct TBaseTagSegment : TPreparedSegment {
    using TPreparedSegment::TPreparedSegment;
    std::string NameAfterBlank;
    const TTagMethod* Method = nullptr; // borrowed from the process-wide registry
};

struct TTagAlternative : TBaseTagSegment {
    TTagAlternative() : TBaseTagSegment(TSegmentKind::Alternative) {}
    bool IsTag = false;
};

struct TTagSegment : TBaseTagSegment {
    TTagSegment() : TBaseTagSegment(TSegmentKind::Tag) {}
    std::vector<std::unique_ptr<TParamSegment>> ParamSegments;
    TTagParams Params;
    std::vector<std::unique_ptr<TTagModifierSegment>> Modifiers;
    std::vector<std::unique_ptr<TTagAlternative>> Alternatives;
};

struct TDelimiterSegment : TPreparedSegment {
    TDelimiterSegment() : TPreparedSegment(TSegmentKind::Delimiter) {}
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
