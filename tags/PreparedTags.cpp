#include "tags/PreparedTags.h"
#include "core/Lang.h"

#include "core/Config.h"
#include "core/RenInfo.h"
#include "platform/Unicode.h"
#include "tags/TagParser.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace qorv {

namespace {

constexpr std::string_view kDefaultDelimiter = " - ";

// The modifier words, indexed by their kind; entry 0 stands for "no modifier".
constexpr std::array<std::string_view, 22> kModifierWords = {
    "",    "substr",   "rsubstr", "remove", "replace", "lower",  "upper",   "word", "append",    "prepend", "pad",
    "add", "subtract", "trim",    "prefix", "suffix",  "insert", "default", "alt",  "titlecase", "divide",  "multiply"};

// Lower-case modifier word -> kind; built on first use and kept for the process.
const std::unordered_map<std::string_view, TTagModifier>& ModifierNames() {
    static const auto table = [] {
        std::unordered_map<std::string_view, TTagModifier> names;
        for (std::size_t kind = 1; kind < kModifierWords.size(); ++kind)
            names.emplace(kModifierWords[kind], static_cast<TTagModifier>(kind));
        return names;
    }();
    return table;
}

// A value written between double quotes loses them: the text up to the next quote that is not doubled, a
// doubled quote standing for one; whatever follows the closing quote is dropped. Other values stay as written.
std::string Unquote(std::string_view value) {
    if (value.empty() || value.front() != '"') return std::string(value);
    std::string result;
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] != '"') {
            result += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == '"') {
            result += '"';
            ++i;
        } else {
            break;
        }
    }
    return result;
}

// ---- Character pass: builds the raw segments, tags still carrying their names and parameters as written.

class TCharacterPass {
public:
    TCharacterPass(TPreparedTags& target, std::string_view pattern) : target_(target), pattern_(pattern) {}

    void Run() {
        for (std::size_t i = 0; i < pattern_.size(); ++i) {
            const char c = pattern_[i];
            if (static_cast<unsigned char>(c) < 32) continue;
            if (!(c == '"' && OnQuote()) && !(c == ':' && OnColon()) && !(c == '<' && OnOpen()) &&
                !(c == '>' && OnClose()) && !(c == '?' && OnQuestionMark(i)) && !(c == '|' && OnBar()))
                AppendText(c);
        }
    }

private:
    bool IsCurrent(TSegmentKind kind) const { return current_ && current_->Kind == kind; }

    // A quote inside a parameter or an alternative switches its quoting state and stays in its text.
    bool OnQuote() {
        if (!IsCurrent(TSegmentKind::Param) && !IsCurrent(TSegmentKind::Alternative)) return false;
        current_->Quoted = !current_->Quoted;
        current_->Text += '"';
        return true;
    }

    bool OnColon() {
        if (!tag_ || (IsCurrent(TSegmentKind::Param) && current_->Quoted)) return false;
        current_ = tag_->ParamSegments.emplace_back(std::make_unique<TParamSegment>()).get();
        return true;
    }

    // Tags do not nest: a "<" inside an open tag starts the next tag.
    bool OnOpen() {
        if (literal_) return false;
        auto tag = std::make_unique<TTagSegment>();
        tag_ = tag.get();
        current_ = tag_;
        target_.Segments.push_back(std::move(tag));
        target_.HasTags = true;
        return true;
    }

    bool OnClose() {
        if (literal_) {
            literal_ = false;
            return false; // the ">" that closes a literal group is part of the text
        }
        current_ = nullptr;
        tag_ = nullptr;
        return true;
    }

    // "?<" outside a tag opens a regular-expression group such as "(?<name>...)", kept literally up to its ">".
    bool OnQuestionMark(std::size_t i) {
        if (i + 2 >= pattern_.size() || pattern_[i + 1] != '<') return false;
        if (current_ && current_->Kind != TSegmentKind::Str) return false;
        literal_ = true;
        return false; // the "?" itself is text
    }

    // Alternatives come before the parameters; "||" makes an alternative the name of another tag.
    bool OnBar() {
        if (!tag_) return false;
        if (current_ == tag_) {
            StartAlternative();
            return true;
        }
        if (!IsCurrent(TSegmentKind::Alternative) || current_->Quoted) return false;
        if (current_->Text.empty())
            static_cast<TTagAlternative*>(current_)->IsTag = true;
        else
            StartAlternative();
        return true;
    }

    void StartAlternative() { current_ = tag_->Alternatives.emplace_back(std::make_unique<TTagAlternative>()).get(); }

    void AppendText(char c) {
        if (!current_) current_ = target_.Segments.emplace_back(std::make_unique<TStrSegment>()).get();
        current_->Text += c;
    }

    TPreparedTags& target_;
    std::string_view pattern_;
    TPreparedSegment* current_ = nullptr;
    TTagSegment* tag_ = nullptr;
    bool literal_ = false;
};

// ---- Resolution pass: names lower-cased and looked up, parameters split into the tag's own and its
// modifiers', delimiters made.

// The registry entry of the whole name, else of the part after its first blank; none means a metadata field.
void ResolveName(TBaseTagSegment& segment) {
    segment.Text = AsciiLowerCase(segment.Text);
    const auto blank = segment.Text.find(' ');
    segment.NameAfterBlank = blank == std::string::npos ? std::string() : segment.Text.substr(blank + 1);
    segment.Method = TagParser().FindTag(segment.Text);
    if (!segment.Method && !segment.NameAfterBlank.empty())
        segment.Method = TagParser().FindTag(segment.NameAfterBlank);
}

// Parameters up to the first modifier word belong to the tag; each modifier takes those that follow it. The
// method's fixed parameters are never modifier words.
void SplitParameters(TTagSegment& tag) {
    const int fixed = tag.Method ? tag.Method->FixedParams : 0;
    TTagParams* target = &tag.Params;
    for (std::size_t i = 0; i < tag.ParamSegments.size(); ++i) {
        const std::string& raw = tag.ParamSegments[i]->Text;
        const TTagModifier kind = TPreparedTags::GetModifierKind(raw);
        if (kind != TTagModifier::None && static_cast<long long>(i) >= fixed) {
            auto& modifier = tag.Modifiers.emplace_back(std::make_unique<TTagModifierSegment>());
            modifier->Text = raw;
            modifier->ModifierKind = kind;
            target = &modifier->Arguments;
        } else {
            target->push_back(Unquote(raw));
        }
    }
}

void FinishAlternatives(TTagSegment& tag) {
    for (auto& alternative : tag.Alternatives) {
        if (alternative->IsTag)
            ResolveName(*alternative);
        else
            alternative->Text = Unquote(alternative->Text);
    }
}

void ResolveSegments(std::vector<std::unique_ptr<TPreparedSegment>>& segments) {
    std::string delimiterDefault(kDefaultDelimiter);
    for (auto& segment : segments) {
        if (segment->Kind != TSegmentKind::Tag) continue;
        auto& tag = static_cast<TTagSegment&>(*segment);
        const std::string name = AsciiLowerCase(tag.Text);
        if (name == "-" || name == "delimiter") {
            // A bare delimiter repeats the most recent one of the pattern.
            auto delimiter = std::make_unique<TDelimiterSegment>();
            delimiter->Text = tag.ParamSegments.empty() ? std::string() : Unquote(tag.ParamSegments[0]->Text);
            if (delimiter->Text.empty()) delimiter->Text = delimiterDefault;
            delimiterDefault = delimiter->Text;
            segment = std::move(delimiter);
            continue;
        }
        ResolveName(tag);
        SplitParameters(tag);
        FinishAlternatives(tag);
    }
}

// ---- Dump

// Single-quoted, with "\" and "'" escaped and control bytes as \xNN.
std::string QuoteForDump(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 32) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The name, then "?" when it is valued from metadata, or "@" and the part after the blank when that part
// found the registry entry.
std::string DumpName(const TBaseTagSegment& segment) {
    if (!segment.Method) return segment.Text + "?";
    if (!segment.NameAfterBlank.empty() && TagParser().FindTag(segment.Text) != segment.Method)
        return segment.Text + "@" + segment.NameAfterBlank;
    return segment.Text;
}

std::string DumpTag(const TTagSegment& tag) {
    std::string out = "<" + DumpName(tag);
    for (const auto& param : tag.Params)
        out += " " + QuoteForDump(param);
    for (const auto& alternative : tag.Alternatives)
        out += alternative->IsTag ? " |<" + DumpName(*alternative) + ">" : " |" + QuoteForDump(alternative->Text);
    for (const auto& modifier : tag.Modifiers) {
        out += " :";
        out += kModifierWords[static_cast<std::size_t>(modifier->ModifierKind)];
        if (modifier->Arguments.empty()) continue;
        out += "(";
        for (std::size_t i = 0; i < modifier->Arguments.size(); ++i)
            out += (i ? "," : "") + QuoteForDump(modifier->Arguments[i]);
        out += ")";
    }
    return out + ">";
}

// ---- Path parts made of values

struct TByteRange {
    std::size_t Begin;
    std::size_t End;
};
using TDotRanges = std::vector<TByteRange>;

bool FromValue(const TDotRanges& ranges, std::size_t position) {
    for (const TByteRange& range : ranges)
        if (position >= range.Begin && position < range.End) return true;
    return false;
}

// The text that stands in for a value's dots. The replacement as set, but "_" where it is switched off or empty
// (it would leave an empty part that makes a folder absolute) and where it holds a "." or a "/" itself: a
// replacement "." would leave ".." as it was, ".." would turn "." into "..", and "/" would make new parts.
std::string_view DotStandIn() {
    const TConfig& config = Config();
    if (config.ReplaceCharDisabled || config.ReplaceChar.empty() ||
        config.ReplaceChar.find_first_of("./") != std::string::npos)
        return "_";
    return config.ReplaceChar;
}

// A pattern's text may be a folder or a new name that reaches into subfolders, and a part "." or ".." there
// would let a value read from a file (an album tag of "..") choose a folder above the one the user wrote. Such a
// part has the dots that came from values replaced, as a "/" in a value is; dots the user wrote stay, so a
// pattern's own "../" keeps its meaning. The parts are judged as the values are written into the text, after
// the forbidden characters' replacement: with "." as the replacement a value "//" or ":." makes ".." too. A value
// never leads out of the chosen folder.
void ReplaceDotPartsOfValues(std::string& text, const TDotRanges& ranges) {
    std::optional<std::string> result; // made at the first part that changes: most texts have none
    std::size_t partStart = 0;
    for (std::size_t end = 0; end <= text.size(); ++end) {
        if (end < text.size() && text[end] != '/') continue;
        const std::string_view part = std::string_view(text).substr(partStart, end - partStart);
        bool valueDots = false;
        if (part == "." || part == "..")
            for (std::size_t i = partStart; i < end && !valueDots; ++i)
                valueDots = FromValue(ranges, i);
        if (valueDots && !result) result = text.substr(0, partStart);
        if (result) {
            if (!valueDots) {
                result->append(part);
            } else {
                const std::string_view replacement = DotStandIn();
                for (std::size_t i = partStart; i < end; ++i) {
                    if (!FromValue(ranges, i))
                        *result += text[i];
                    else
                        *result += replacement;
                }
            }
            if (end < text.size()) *result += '/';
        }
        partStart = end + 1;
    }
    if (result) text = std::move(*result);
}

} // namespace

// ---- TPreparedTags

TPreparedTags::TPreparedTags(std::string_view pattern) {
    if (!TagsBalanced(pattern)) throw EInvalidTagsException();
    if (pattern.find('<') == std::string_view::npos) {
        // Without tags the text stays exactly as written, control characters included.
        auto literal = std::make_unique<TStrSegment>();
        literal->Text = std::string(pattern);
        Segments.push_back(std::move(literal));
        return;
    }
    TCharacterPass(*this, pattern).Run();
    ResolveSegments(Segments);
}

std::string TPreparedTags::Evaluate(TRenInfo& item, int index, TRunContext& context) const {
    std::string result;
    EvaluateInto(result, item, index, context);
    return result;
}

void TPreparedTags::EvaluateInto(std::string& result, TRenInfo& item, int index, TRunContext& context) const {
    result.clear();
    std::string_view pendingDelimiter;
    std::string tagValue;
    // Where the values that hold a "." landed in the result: only those can make a path part "." or "..".
    TDotRanges dotted;
    for (const auto& segment : Segments) {
        std::string_view value;
        switch (segment->Kind) {
        case TSegmentKind::Delimiter:
            pendingDelimiter = segment->Text;
            continue;
        case TSegmentKind::Tag:
            try {
                tagValue = TagParser().Evaluate(static_cast<const TTagSegment&>(*segment), index, item, context);
            } catch (...) {
                // One bad tag spoils the item, not the run: the rest of the pattern still counts.
                item.SetStatus(kStatusInvalidTag);
                tagValue.clear();
            }
            value = tagValue;
            break;
        default:
            value = segment->Text;
            break;
        }
        // A delimiter only ever stands between two non-empty pieces; otherwise it keeps waiting.
        if (!pendingDelimiter.empty() && !result.empty() && !value.empty()) {
            result += pendingDelimiter;
            pendingDelimiter = {};
        }
        if (segment->Kind == TSegmentKind::Tag && value.find('.') != std::string_view::npos)
            dotted.push_back({result.size(), result.size() + value.size()});
        result += value;
    }
    if (!dotted.empty()) ReplaceDotPartsOfValues(result, dotted);
}

TPreparedTagsPtr TPreparedTags::GetPrepared(std::string_view pattern) {
    try {
        return PreparedTagsCache().GetOrAdd(pattern);
    } catch (...) {
        return nullptr;
    }
}

std::string TPreparedTags::ReplaceTags(std::string_view pattern, TRenInfo& item, int index, TRunContext& context) {
    if (pattern.find('<') == std::string_view::npos) return std::string(pattern);
    const TPreparedTagsPtr prepared = GetPrepared(pattern);
    return prepared ? prepared->Evaluate(item, index, context) : std::string();
}

bool TPreparedTags::TagsBalanced(std::string_view pattern) {
    return std::count(pattern.begin(), pattern.end(), '<') == std::count(pattern.begin(), pattern.end(), '>');
}

TTagModifier TPreparedTags::GetModifierKind(std::string_view text) {
    if (text.empty() || (text.front() >= '0' && text.front() <= '9')) return TTagModifier::None;
    const auto& names = ModifierNames();
    const auto it = names.find(AsciiLowerCase(text));
    return it == names.end() ? TTagModifier::None : it->second;
}

std::string TPreparedTags::Dump() const {
    std::string out;
    for (const auto& segment : Segments) {
        if (!out.empty()) out += ' ';
        switch (segment->Kind) {
        case TSegmentKind::Tag:
            out += DumpTag(static_cast<const TTagSegment&>(*segment));
            break;
        case TSegmentKind::Delimiter:
            out += "~" + QuoteForDump(segment->Text);
            break;
        default:
            out += QuoteForDump(segment->Text);
            break;
        }
    }
    return out;
}

// ---- TPreparedTagsCache

TPreparedTagsPtr TPreparedTagsCache::GetOrAdd(std::string_view pattern) {
    if (const auto it = patterns_.find(pattern); it != patterns_.end()) return it->second;
    auto prepared = std::make_shared<const TPreparedTags>(pattern);
    patterns_.emplace(std::string(pattern), prepared);
    return prepared;
}

void TPreparedTagsCache::FreeAll() {
    patterns_.clear();
}

TPreparedTagsCache& PreparedTagsCache() {
    static TPreparedTagsCache cache;
    return cache;
}

} // namespace qorv
