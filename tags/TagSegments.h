// The parsed form of a tag pattern: its segments (literal text, tags with their parameters, alternatives and
// modifiers, conditional delimiters) and the registry entry a tag resolves to. Shared by the patterns that hold
// them, the tag registry that evaluates them and the value routines of the tag handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorv {

class TRenInfo;
class TRunContext;
class TTagParser;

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

} // namespace qorv
