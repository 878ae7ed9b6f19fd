// The Timestamp method: gives the items new creation, last-access and modification times instead of new names.
// Each chosen time stamp takes its value from one source: an old time stamp of the item, its image date, a
// fixed date, a shift of the stamp, a date read from the file or folder name with a pattern, the start of the
// run, or a metadata field. The runner writes the new times in a real run; a test run only shows them.
#pragma once

#include "core/Lang.h"
#include "methods/BatchMethod.h"
#include "platform/DateTime.h"
#include "platform/Regex.h"
#include "tags/PreparedTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qorv {

// One time stamp of an item. Stored as "created", "accessed", "modified".
enum class TTimestampApplyTo : std::uint8_t {
    Created = 0,
    Accessed = 1,
    Modified = 2,
};

// A set of time stamps: bit 1 created, 2 accessed, 4 modified.
using TTimestampApplyToSet = std::uint8_t;

constexpr TTimestampApplyToSet TimestampBit(TTimestampApplyTo stamp) {
    return static_cast<TTimestampApplyToSet>(1u << static_cast<unsigned>(stamp));
}

// Where the new value of a chosen stamp comes from; stored by the lower-case words of the enumerators.
enum class TTimestampChange : std::uint8_t {
    Created = 0,         // "created": the item's old creation time
    Accessed = 1,        // "accessed": its old last-access time
    Modified = 2,        // "modified": its old modification time
    Image = 3,           // "image": its image date, when it has one
    Absolute = 4,        // "absolute": Year-Month-Day Hour:Minute:Second
    Relative = 5,        // "relative": the stamp shifted by the six amounts
    FileNamePattern = 6, // "filenamepattern": a date read from the old name without extension
    DirNamePattern = 7,  // "dirnamepattern": a date read from the name of the item's folder
    Now = 8,             // "now": the start of the run
    Metadata = 9,        // "metadata": the date in the metadata field MetadataField
};

class TBatchMethodTimestamp : public TBatchMethod {
public:
    // What a stored method with an empty pattern reads dates with.
    static constexpr std::string_view kDefaultPattern = "<Year>-<Month>-<Day>";

    TTimestampApplyToSet Stamps = 0;
    TTimestampChange Change = TTimestampChange::Created;
    // The fixed date of absolute, or the amounts of relative.
    std::int32_t Day = 0, Month = 0, Year = 0, Hour = 0, Minute = 0, Second = 0;
    // Tags "<Year>", "<Month>", "<Day>", "<Hour>", "<Min>", "<Sec>" stand for numbers; everything else is
    // literal text, and letter case is ignored.
    std::string Pattern;
    std::string MetadataField;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    // Acts on every checked item, whatever the condition says.
    void Apply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;

    bool HasStamp(TTimestampApplyTo stamp) const { return (Stamps & TimestampBit(stamp)) != 0; }

    // ---- Stored words. Parsers lower-case (A to Z) their input; unknown words raise EBatchMethodError.
    static std::string StampToStr(TTimestampApplyTo stamp);
    static TTimestampApplyTo StrToStamp(std::string_view text);
    // Comma-separated, in the order created, accessed, modified.
    static std::string StampsToStr(TTimestampApplyToSet stamps);
    // Words separated by commas or blanks; empty text is the empty set.
    static TTimestampApplyToSet StrToStamps(std::string_view text);
    static std::string ChangeToStr(TTimestampChange change);
    static TTimestampChange StrToChange(std::string_view text);

    // ---- The work of one Apply, public for the tests

    // The new value of one stamp whose current new value is current. A relative shift beyond the calendar
    // makes the method status 114 and returns the value reached so far.
    TDateTime ComputeStamp(TRenInfo& item, int index, TDateTime current, TRunContext& context);
    // Turns Pattern into the regular expression that reads a date; 100, or 116 when it is not a valid tag
    // pattern.
    int PrepareDatePattern();
    // current with the components that the prepared pattern finds in text; sets the item's status 117, 118 or
    // 114 (and returns current) when the expression, the search or the date fails. Uses the pattern of the
    // last PrepareDatePattern, and prepares it when there is none yet.
    TDateTime ParseDateFromText(std::string_view text, TRenInfo& item, int index, TDateTime current,
                                TRunContext& context);
    TDateTime DateFromMetadata(const TRenInfo& item, TDateTime current) const;

    // The expression PrepareDatePattern made (before tags are expanded) and the 0-based group of each date
    // component, -1 when the pattern does not hold it.
    struct TDateGroups {
        int Year = -1, Month = -1, Day = -1, Hour = -1, Minute = -1, Second = -1;
    };
    const std::string& DateExpression() const { return dateExpression_; }
    const TDateGroups& DateGroups() const { return groups_; }
    // The expression PrepareDatePattern makes of Pattern, with the groups when asked, changing nothing: what is
    // left of it in angle brackets is expanded as tags for each item.
    std::string DatePatternExpression(TDateGroups* groups = nullptr) const;

protected:
    // The chosen stamps of one checked item.
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    // The compiled expression for one expanded pattern, or null with the compile error in error. The pattern
    // is usually the same for every item, so it is compiled once per Apply, and so is a failure.
    RegExpr* DateRegex(const std::string& expression, std::string& error);
    TDateTime ShiftRelative(TDateTime value);

    // ---- State of one Apply
    int methodStatus_ = kStatusOk;
    TDateTime absoluteDate_ = 0;
    std::string dateExpression_;
    TPreparedTagsPtr preparedPattern_;
    TDateGroups groups_;
    bool regexReady_ = false;
    std::unique_ptr<RegExpr> regex_;
    std::string regexExpression_;
    std::string regexError_;
};

} // namespace qorv
