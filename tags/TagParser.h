// The tag registry: every tag name bound to its handler, and the evaluation of one tag for one item (handler
// or metadata value, alternatives, modifiers, zero padding, replacement of characters names may not hold).
// The handlers of the tag catalogue are members of this class.
#pragma once

#include "tags/TagSegments.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace qorv {

class TTagParser {
public:
    // Registers every tag of the catalogue.
    TTagParser();
    TTagParser(const TTagParser&) = delete;
    TTagParser& operator=(const TTagParser&) = delete;

    // Registers a name (and, when asked and the name holds blanks, the same name without them). Raises
    // std::logic_error for a name already registered.
    void AddTag(const std::string& name, TTagHandler handler, bool alsoWithoutBlanks, bool zeroPad, int fixedParams,
                bool readsContent = false);
    // The registry entry of a lower-case name; null when none.
    const TTagMethod* FindTag(std::string_view lowerName) const;
    std::size_t TagCount() const { return tags_.size(); }

    // The final text of one tag for one item. Handler exceptions pass through to the caller. A tag whose value
    // comes from the file's content (a metadata field, a ReadsContent tag) gives the item status 101 with the
    // system's reason when that content could not be read (TRenInfoDetails::ContentError).
    std::string Evaluate(const TTagSegment& segment, int index, TRenInfo& item, TRunContext& context);
    // The metadata text of a field, reformatted as a date or time when parameters ask for it.
    std::string MetaValue(TRenInfo& item, std::string_view fieldName, const TTagParams& params);
    // The nine characters names may not hold, replaced by the "rename.replacechar" text unless disabled.
    static std::string ReplaceInvalidChars(std::string value);
    std::string ApplyModifier(TTagModifier kind, const std::string& value, const TTagParams& arguments, TRenInfo& item,
                              int index, TRunContext& context);

    // Handlers of the catalogue; each has the TTagHandler signature. Declared in TagCatalogue.inc so that the
    // catalogue can grow in one place.
#include "tags/TagCatalogue.inc"

private:
    // Binds every catalogue name to its handler; defined next to the handlers in TagCatalogue.cpp.
    void RegisterCatalogue();
    std::string CallHandler(const TBaseTagSegment& segment, const TTagParams& params, int index, TRenInfo& item,
                            TRunContext& context);
    std::unordered_map<std::string, TTagMethod> tags_;
};

// The process-wide registry that prepared patterns resolve against and evaluate through.
TTagParser& TagParser();

} // namespace qorv
