#include "tags/TagMetaNeed.h"

#include "tags/PreparedTags.h"
#include "tags/TagParser.h"

#include <algorithm>

namespace qorv {

namespace {

using P = TTagParser;

// Handlers that read nothing of the item but its path, its file facts and its place in the run.
const TTagHandler kWithoutMetadata[] = {
    &P::TagExt,
    &P::TagName,
    &P::TagNumFiles,
    &P::TagNumDirs,
    &P::TagDirName,
    &P::TagDate,
    &P::TagTime,
    &P::TagHour,
    &P::TagMin,
    &P::TagSec,
    &P::TagYear,
    &P::TagMonth,
    &P::TagDay,
    &P::TagUnixTimestamp,
    &P::TagNumItems,
    &P::TagIncNr,
    &P::TagDecNr,
    &P::TagIncAlpha,
    &P::TagIncHex,
    &P::TagIncRoman,
    &P::TagDateCreated,
    &P::TagTimeCreated,
    &P::TagHourCreated,
    &P::TagMinCreated,
    &P::TagSecCreated,
    &P::TagYearCreated,
    &P::TagMonthCreated,
    &P::TagDayCreated,
    &P::TagUnixTimestampCreated,
    &P::TagDateModified,
    &P::TagTimeModified,
    &P::TagHourModified,
    &P::TagMinModified,
    &P::TagSecModified,
    &P::TagYearModified,
    &P::TagMonthModified,
    &P::TagDayModified,
    &P::TagUnixTimestampModified,
    &P::TagRand,
    &P::TagRandStr,
    &P::TagIncNrDir,
    &P::TagSubstr,
    &P::TagRSubstr,
    &P::TagWord,
    &P::TagFileSize,
    &P::TagFileSizeKb,
    &P::TagFileSizeMb,
    &P::TagFileSizeGb,
    &P::TagFileSizeTb,
    &P::TagFileSizeText,
};

// Handlers that read only the media date and its sub-second text.
const TTagHandler kMediaDateOnly[] = {
    &P::TagImgYear, &P::TagImgMonth,  &P::TagImgDay,    &P::TagImgHour,   &P::TagImgMin,
    &P::TagImgSec,  &P::TagImgSubSec, &P::TagVideoDate, &P::TagVideoTime,
};

bool HoldsTag(std::string_view text) {
    return text.find('<') != std::string_view::npos;
}

TMetaNeed NeedOfTag(const TBaseTagSegment& tag) {
    if (!tag.Method) return TMetaNeed::Everything; // a metadata field named in the pattern
    const auto is = [&](TTagHandler handler) { return handler == tag.Method->Handler; };
    if (std::any_of(std::begin(kWithoutMetadata), std::end(kWithoutMetadata), is)) return TMetaNeed::Nothing;
    if (std::any_of(std::begin(kMediaDateOnly), std::end(kMediaDateOnly), is)) return TMetaNeed::MediaDate;
    return TMetaNeed::Everything;
}

TMetaNeed NeedOfTagSegment(const TTagSegment& tag) {
    // A parameter or modifier argument holding a tag is expanded for the item like the pattern itself.
    if (std::any_of(tag.Params.begin(), tag.Params.end(), HoldsTag)) return TMetaNeed::Everything;
    for (const auto& modifier : tag.Modifiers)
        if (std::any_of(modifier->Arguments.begin(), modifier->Arguments.end(), HoldsTag)) return TMetaNeed::Everything;
    TMetaNeed need = NeedOfTag(tag);
    for (const auto& alternative : tag.Alternatives)
        if (alternative->IsTag) need = WiderMetaNeed(need, NeedOfTag(*alternative));
    return need;
}

} // namespace

TMetaNeed MetaNeedOfPattern(const TPreparedTags& pattern) {
    TMetaNeed need = TMetaNeed::Nothing;
    for (const auto& segment : pattern.Segments)
        if (segment->Kind == TSegmentKind::Tag)
            need = WiderMetaNeed(need, NeedOfTagSegment(static_cast<const TTagSegment&>(*segment)));
    return need;
}

TMetaNeed MetaNeedOfPatternText(std::string_view pattern) {
    if (!HoldsTag(pattern)) return TMetaNeed::Nothing;
    const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(pattern);
    return prepared ? MetaNeedOfPattern(*prepared) : TMetaNeed::Everything;
}

} // namespace qorv
