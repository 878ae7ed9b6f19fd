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

TMetaRequest NeedOfTag(const TBaseTagSegment& tag) {
    if (!tag.Method) {
        // A metadata field named in the pattern: its value is looked up under the whole name, then under the part
        // after the first blank.
        TMetaRequest request{TMetaNeed::Fields, {tag.Text}};
        if (!tag.NameAfterBlank.empty()) request.Fields.push_back(tag.NameAfterBlank);
        return request;
    }
    const auto is = [&](TTagHandler handler) { return handler == tag.Method->Handler; };
    if (std::any_of(std::begin(kWithoutMetadata), std::end(kWithoutMetadata), is)) return {TMetaNeed::Nothing, {}};
    if (std::any_of(std::begin(kMediaDateOnly), std::end(kMediaDateOnly), is)) return {TMetaNeed::MediaDate, {}};
    return {TMetaNeed::Everything, {}};
}

TMetaRequest NeedOfTagSegment(const TTagSegment& tag) {
    const TMetaRequest everything{TMetaNeed::Everything, {}};
    // A parameter or modifier argument holding a tag is expanded for the item like the pattern itself.
    if (std::any_of(tag.Params.begin(), tag.Params.end(), HoldsTag)) return everything;
    for (const auto& modifier : tag.Modifiers)
        if (std::any_of(modifier->Arguments.begin(), modifier->Arguments.end(), HoldsTag)) return everything;
    TMetaRequest request = NeedOfTag(tag);
    for (const auto& alternative : tag.Alternatives)
        if (alternative->IsTag) request = WiderMetaRequest(std::move(request), NeedOfTag(*alternative));
    return request;
}

} // namespace

TMetaRequest MetaNeedOfPattern(const TPreparedTags& pattern) {
    TMetaRequest request;
    for (const auto& segment : pattern.Segments)
        if (segment->Kind == TSegmentKind::Tag)
            request = WiderMetaRequest(std::move(request), NeedOfTagSegment(static_cast<const TTagSegment&>(*segment)));
    return request;
}

TMetaRequest MetaNeedOfPatternText(std::string_view pattern) {
    if (!HoldsTag(pattern)) return {};
    const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(pattern);
    return prepared ? MetaNeedOfPattern(*prepared) : TMetaRequest{TMetaNeed::Everything, {}};
}

} // namespace qorv
