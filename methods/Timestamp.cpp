/*
 * Registers the timestamp method, ties its settings to JSON and key=value forms through a field
 * table, converts stamp and change enumerators to and from stored words, and computes new time
 * stamps. Apply clears the state of the last run, then encodes the absolute date or prepares the
 * date pattern once. It passes each checked item to ApplyItem, which calls ComputeStamp for every
 * chosen stamp. Pattern sources go through ParseDateFromText: it expands the prepared tag pattern
 * for the item, takes the compiled expression from the DateRegex cache and reads the date
 * components from the matched groups. A setup failure is held in methodStatus_ and given to every
 * item that is still OK.
 */
#include "methods/Timestamp.h"

#include "base/DateTexts.h"
#include "base/TextEdits.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "platform/Unicode.h"
#include "tags/TagValues.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyYear = "year";
constexpr const char* kKeyMonth = "month";
constexpr const char* kKeyDay = "day";
constexpr const char* kKeyHour = "hour";
constexpr const char* kKeyMinute = "minute";
constexpr const char* kKeySecond = "second";
constexpr const char* kKeyPattern = "pattern";
constexpr const char* kKeyMetadataField = "metadatafield";

// The position of each word is the enumerator's value, so StampToStr and StrToStamp index and
// search this array directly; reordering it changes what stored methods mean.
constexpr std::array<const char*, 3> kStampWords = {"created", "accessed", "modified"};
// Indexed by the TTimestampChange value in the same way, so its order must follow the enumerators.
constexpr std::array<const char*, 10> kChangeWords = {"created",  "accessed", "modified",        "image",
                                                      "absolute", "relative", "filenamepattern", "dirnamepattern",
                                                      "now",      "metadata"};

const TBatchMethodRegistration kTimestampRegistration{{"timestamp",
                                                       {"TRenMethod_Timestamp"},
                                                       "lang.methodname_timestamp",
                                                       "Timestamp",
                                                       &CreateBatchMethod<TBatchMethodTimestamp>}};

bool HasNumbers(TTimestampChange change) {
    return change == TTimestampChange::Absolute || change == TTimestampChange::Relative;
}

// The date numbers are stored only for the changes that use them. The key=value form never held the metadata
// field.
bool StoresNumbers(const TBatchMethodTimestamp& method) {
    return HasNumbers(method.Change);
}
// Year to second share the numbers of both absolute and relative. The pattern falls back to
// kDefaultPattern, and kNotStored keeps the metadata field out of the key=value form.
const TMethodFields<TBatchMethodTimestamp> kTimestampFields = {
    WordField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodTimestamp::Stamps, &TBatchMethodTimestamp::StampsToStr,
              &TBatchMethodTimestamp::StrToStamps, ""),
    WordField(kKeyChange, kKeyChange, &TBatchMethodTimestamp::Change, &TBatchMethodTimestamp::ChangeToStr,
              &TBatchMethodTimestamp::StrToChange, ""),
    IntField(kKeyYear, kKeyYear, &TBatchMethodTimestamp::Year, 0, &TagIntDef).WrittenWhen(&StoresNumbers),
    IntField(kKeyMonth, kKeyMonth, &TBatchMethodTimestamp::Month, 0, &TagIntDef).WrittenWhen(&StoresNumbers),
    IntField(kKeyDay, kKeyDay, &TBatchMethodTimestamp::Day, 0, &TagIntDef).WrittenWhen(&StoresNumbers),
    IntField(kKeyHour, kKeyHour, &TBatchMethodTimestamp::Hour, 0, &TagIntDef).WrittenWhen(&StoresNumbers),
    IntField(kKeyMinute, kKeyMinute, &TBatchMethodTimestamp::Minute, 0, &TagIntDef).WrittenWhen(&StoresNumbers),
    IntField(kKeySecond, kKeySecond, &TBatchMethodTimestamp::Second, 0, &TagIntDef).WrittenWhen(&StoresNumbers),
    TextField(kKeyPattern, kKeyPattern, &TBatchMethodTimestamp::Pattern, TBatchMethodTimestamp::kDefaultPattern),
    TextField(kKeyMetadataField, kNotStored, &TBatchMethodTimestamp::MetadataField),
};

// Characters with a meaning in regular expressions; "<" and ">" stay, they mark the date components.
constexpr std::string_view kRegexSpecials = "$()*+.?[]\\^{}|";

// For example, "a.b" becomes "a\.b". The reserve covers the case where every character needs a
// backslash.
std::string EscapeForRegex(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() * 2);
    for (char ch : text) {
        if (kRegexSpecials.find(ch) != std::string_view::npos) escaped += '\\';
        escaped += ch;
    }
    return escaped;
}

// "+3d", "-12h": one amount of a relative shift in the notation of date offsets.
std::string OffsetText(std::int32_t amount, char unit) {
    // The magnitude is taken in 64 bits so that the lowest 32-bit amount can be negated without
    // overflow; OffsetText(-12, 'h') gives "-12h".
    const std::int64_t magnitude = amount < 0 ? -std::int64_t{amount} : amount;
    return (amount < 0 ? "-" : "+") + std::to_string(magnitude) + unit;
}

std::string InvalidDateMessage(const DateTimeParts& p) {
    char text[128];
    // Each number is zero-padded to the width given, and snprintf cuts off anything past the
    // 128-byte buffer.
    std::snprintf(text, sizeof text, "Invalid date/timestamp : \"%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d\"", p.Year, p.Month,
                  p.Day, p.Hour, p.Minute, p.Second, p.Millisecond);
    return text;
}

} // namespace

std::string TBatchMethodTimestamp::GetDisplayName() const {
    return TranslateText("lang.methodname_timestamp", "Timestamp");
}

std::string TBatchMethodTimestamp::GetMethodName() const {
    return "timestamp";
}

// ---- Stored forms

void TBatchMethodTimestamp::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kTimestampFields, object);
}

Json TBatchMethodTimestamp::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kTimestampFields);
}

void TBatchMethodTimestamp::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kTimestampFields, list);
}

void TBatchMethodTimestamp::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kTimestampFields, list);
}

// ---- Stored words

std::string TBatchMethodTimestamp::StampToStr(TTimestampApplyTo stamp) {
    const auto value = static_cast<std::size_t>(stamp);
    // Values without a word raise an error instead of reading past the array.
    if (value >= kStampWords.size())
        throw EBatchMethodError("Unknown TimestanmpApplyTo (" + std::to_string(value) + ")");
    return kStampWords[value];
}

TTimestampApplyTo TBatchMethodTimestamp::StrToStamp(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    for (std::size_t i = 0; i < kStampWords.size(); ++i)
        if (word == kStampWords[i]) return static_cast<TTimestampApplyTo>(i);
    throw EBatchMethodError("TimestanmpApplyTo not recognized (" + word + ")");
}

std::string TBatchMethodTimestamp::StampsToStr(TTimestampApplyToSet stamps) {
    std::string text;
    // All 8 bits of the set are visited in ascending order. A set of 5 (bits 1 and 4) gives
    // "created,modified", and any bit above 4 raises the error of StampToStr.
    for (unsigned bit = 0; bit < 8; ++bit) {
        if ((stamps & (1u << bit)) == 0) continue;
        if (!text.empty()) text += ',';
        text += StampToStr(static_cast<TTimestampApplyTo>(bit));
    }
    return text;
}

TTimestampApplyToSet TBatchMethodTimestamp::StrToStamps(std::string_view text) {
    TTimestampApplyToSet stamps = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Runs of separators make empty pieces, which end > start skips. "created, modified"
        // yields "created", an empty piece at the blank, then "modified", giving the set 5.
        std::size_t end = text.find_first_of(", ", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) stamps |= TimestampBit(StrToStamp(text.substr(start, end - start)));
        start = end + 1;
    }
    return stamps;
}

std::string TBatchMethodTimestamp::ChangeToStr(TTimestampChange change) {
    const auto value = static_cast<std::size_t>(change);
    if (value >= kChangeWords.size())
        throw EBatchMethodError("Unknown TimestanmpChange (" + std::to_string(value) + ")");
    return kChangeWords[value];
}

TTimestampChange TBatchMethodTimestamp::StrToChange(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    for (std::size_t i = 0; i < kChangeWords.size(); ++i)
        if (word == kChangeWords[i]) return static_cast<TTimestampChange>(i);
    throw EBatchMethodError("TimestanmpChnage not recognized (" + word + ")");
}

// ---- Applying

void TBatchMethodTimestamp::Apply(const TRenInfoRefs& items, bool, TRunContext& context) {
    // Both values are reset for each run, so a failure from the last run does not carry over and
    // the first DateRegex call compiles afresh.
    methodStatus_ = kStatusOk;
    regexReady_ = false;
    if (Change == TTimestampChange::Absolute) {
        // The numbers are read as the unsigned 16-bit parts of a date, so a negative one is simply invalid.
        const auto part = [](std::int32_t value) { return static_cast<int>(static_cast<std::uint16_t>(value)); };
        const DateTimeParts parts{part(Year), part(Month), part(Day), part(Hour), part(Minute), part(Second), 0};
        // The fixed date is encoded once for the whole run. If it fails, methodStatus_ stops
        // ApplyItem for every item.
        if (const auto date = TryEncodeDateTime(parts))
            absoluteDate_ = *date;
        else
            methodStatus_ = kStatusInvalidTimestamp;
    } else if (Change == TTimestampChange::FileNamePattern || Change == TTimestampChange::DirNamePattern) {
        // Fails with kStatusInvalidTag when the pattern is not a valid tag pattern, which then
        // stops every item.
        methodStatus_ = PrepareDatePattern();
    }

    for (std::size_t index = 0; index < items.size(); ++index) {
        TRenInfo& item = *items[index];
        // methodStatus_ is read again for each item, so when ShiftRelative fails on one item,
        // later items are neither changed nor left OK.
        if (methodStatus_ == kStatusOk && item.Checked) ApplyItem(item, static_cast<int>(index), context);
        // A setting that fails for every item marks every item, checked or not.
        if (item.Status == kStatusOk) item.SetStatus(methodStatus_);
    }
}

void TBatchMethodTimestamp::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    // Each stamp starts from its own current new value, so a relative shift or a pattern's missing
    // components act on that stamp alone.
    if (HasStamp(TTimestampApplyTo::Created)) item.SetNewCreated(ComputeStamp(item, index, item.NewCreated, context));
    if (HasStamp(TTimestampApplyTo::Accessed)) item.NewAccessed = ComputeStamp(item, index, item.NewAccessed, context);
    if (HasStamp(TTimestampApplyTo::Modified))
        item.SetNewModified(ComputeStamp(item, index, item.NewModified, context));
}

TDateTime TBatchMethodTimestamp::ComputeStamp(TRenInfo& item, int index, TDateTime current, TRunContext& context) {
    switch (Change) {
    case TTimestampChange::Created:
        return item.Created;
    case TTimestampChange::Accessed:
        return item.Accessed;
    case TTimestampChange::Modified:
        return item.Modified;
    case TTimestampChange::Image:
        item.NoteUnreadableContent();
        // An image date of 0 or less counts as none, and the stamp keeps its current value.
        return item.Details().MediaDate > 0 ? item.Details().MediaDate : current;
    case TTimestampChange::Absolute:
        return absoluteDate_;
    case TTimestampChange::Relative:
        return ShiftRelative(current);
    case TTimestampChange::FileNamePattern:
        return ParseDateFromText(item.Name, item, index, current, context);
    case TTimestampChange::DirNamePattern:
        return ParseDateFromText(item.GetFolderPart(1), item, index, current, context);
    case TTimestampChange::Now:
        return context.BatchNow;
    case TTimestampChange::Metadata:
        item.NoteUnreadableContent();
        return DateFromMetadata(item, current);
    }
    // Reached only by a value outside the enumerators, which leaves the stamp unchanged.
    return current;
}

// Years and months move along the calendar and days keep the clock time, while hours, minutes and seconds are
// elapsed time: the same rules as the date offsets of tags, so a shift means the same everywhere.
TDateTime TBatchMethodTimestamp::ShiftRelative(TDateTime value) {
    // Units are applied from years down to seconds, and amounts of 0 are skipped; 'n' is the unit
    // letter for minutes, because 'm' is months.
    const std::array<std::pair<std::int32_t, char>, 6> steps = {
        {{Year, 'y'}, {Month, 'm'}, {Day, 'd'}, {Hour, 'h'}, {Minute, 'n'}, {Second, 's'}}};
    try {
        for (const auto& [amount, unit] : steps)
            if (amount != 0) value = ApplyDateOffset(value, OffsetText(amount, unit), TDateUnit::None);
    } catch (const EConvertError&) {
        methodStatus_ = kStatusInvalidTimestamp;
    }
    return value;
}

std::string TBatchMethodTimestamp::DatePatternExpression(TDateGroups* groups) const {
    TDateGroups found;
    int groupCount = 0;
    // The pattern is escaped first, so '<' and '>' survive, and then lower-cased, so "<Year>" and
    // "<YEAR>" both match the component name "year".
    const std::string literal = AsciiLowerCase(EscapeForRegex(Pattern));

    // Each component takes the next group number in the order the pattern names them.
    const auto component = [&](std::string_view name, std::string& expression) {
        const std::pair<std::string_view, int*> components[] = {{"year", &found.Year},  {"month", &found.Month},
                                                                {"day", &found.Day},    {"hour", &found.Hour},
                                                                {"min", &found.Minute}, {"sec", &found.Second}};
        for (const auto& [word, group] : components) {
            if (name != word) continue;
            *group = groupCount++;
            // The year takes up to four digits and every other component up to two.
            // "<Year>-<Month>-<Day>" becomes "(\d{1,4})-(\d{1,2})-(\d{1,2})" with groups Year 0,
            // Month 1 and Day 2.
            expression += word == "year" ? "(\\d{1,4})" : "(\\d{1,2})";
            return;
        }
        expression += name;
    };

    std::string expression;
    std::size_t pos = 0;
    while (pos < literal.size()) {
        const std::size_t open = literal.find('<', pos);
        const std::size_t close = open == std::string::npos ? std::string::npos : literal.find('>', open + 1);
        if (close == std::string::npos) break;
        expression.append(literal, pos, open - pos);
        component(std::string_view(literal).substr(open + 1, close - open - 1), expression);
        pos = close + 1;
    }
    expression.append(literal, std::min(pos, literal.size()));
    if (groups) *groups = found;
    return expression;
}

int TBatchMethodTimestamp::PrepareDatePattern() {
    dateExpression_ = DatePatternExpression(&groups_);
    // A null result means the expression is not a valid tag pattern.
    preparedPattern_ = TPreparedTags::GetPrepared(dateExpression_);
    return preparedPattern_ ? kStatusOk : kStatusInvalidTag;
}

RegExpr* TBatchMethodTimestamp::DateRegex(const std::string& expression, std::string& error) {
    // The expression is recompiled only when it differs from the last one or after Apply cleared
    // the cache. A compile failure is cached too, so a pattern that fails is not compiled again
    // for each item, and its error is still reported each time.
    if (!regexReady_ || expression != regexExpression_) {
        regexReady_ = true;
        regexExpression_ = expression;
        regexError_.clear();
        regex_ = std::make_unique<RegExpr>(expression);
        regex_->SetModifierI(true);
        try {
            regex_->Compile();
        } catch (const ERegExprError& e) {
            regex_.reset();
            regexError_ = StripRegexCompilePrefix(e.what());
        }
    }
    error = regexError_;
    return regex_.get();
}

TDateTime TBatchMethodTimestamp::ParseDateFromText(std::string_view text, TRenInfo& item, int index, TDateTime current,
                                                   TRunContext& context) {
    // Components the pattern does not name keep the values of current; for example, a pattern with
    // only year, month and day leaves the clock time as it was.
    DateTimeParts parts = DecodeDateTime(current);
    // If preparation fails here, current is returned and the item's status is left untouched.
    if (!preparedPattern_ && PrepareDatePattern() != kStatusOk) return current;
    // Tags are expanded for each item, so the expression may differ between items.
    const std::string expression = preparedPattern_->Evaluate(item, index, context);
    std::string error;
    RegExpr* regex = DateRegex(expression, error);
    if (!regex) {
        item.SetStatus(kStatusInvalidRegex);
        item.StatusDetail = error;
    }

    // A search is skipped for an item that has already failed, including the compile failure just
    // set.
    if (regex && item.Status == kStatusOk) {
        if (regex->Exec(text)) {
            const std::pair<int, int*> components[] = {
                {groups_.Year, &parts.Year}, {groups_.Month, &parts.Month},   {groups_.Day, &parts.Day},
                {groups_.Hour, &parts.Hour}, {groups_.Minute, &parts.Minute}, {groups_.Second, &parts.Second}};
            for (const auto& [group, value] : components)
                if (group != -1) *value = TagIntDef(regex->Match(group + 1), 0);
        } else {
            item.SetStatus(kStatusPatternNotFound);
        }
    }

    // Components that make no date, such as month 13, fail here. The item then gets
    // kStatusInvalidTimestamp and a message showing the parts.
    const auto date = TryEncodeDateTime(parts);
    if (date) return *date;
    item.SetStatus(kStatusInvalidTimestamp);
    item.StatusDetail = InvalidDateMessage(parts);
    return current;
}

TDateTime TBatchMethodTimestamp::DateFromMetadata(const TRenInfo& item, TDateTime current) const {
    if (MetadataField.empty()) return current;
    const TDateTime date = ParseMetaDateTime(item.GetMetaValue(MetadataField));
    // A metadata value that does not parse gives 0, which keeps the current stamp.
    return date == 0 ? current : date;
}

} // namespace qorv
