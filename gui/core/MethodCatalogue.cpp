/*
 * Builds the method menu list once per process, in a fixed order, with empty ids marking
 * separators. Each entry is checked against the method factory while it is built. Create turns a
 * non-separator entry back into a new method through the same factory lookup by id.
 */
#include "gui/core/MethodCatalogue.h"

#include "gui/core/GuiText.h"
#include "methods/MethodFactory.h"

#include <stdexcept>

namespace qorv {

std::unique_ptr<TBatchMethod> TMethodIndexEntry::Create() const {
    if (IsSeparator()) throw std::logic_error("A separator makes no method");
    // The kind is looked up again on every call rather than being kept in the entry.
    const TBatchMethodKind* kind = TBatchMethodFactory::FindById(MethodId);
    if (!kind) throw std::logic_error("Unknown batch method: " + MethodId);
    return kind->Create();
}

const TMethodIndexList& GetMethodIndex() {
    static const TMethodIndexList index = [] {
        // Timestamp and Script change more than names, so they stand apart from the renaming kinds.
        const char* ids[] = {"newname", "newcase",   "move", "remove",      "removepattern", "renumber",
                             "replace", "add",       "list", "listreplace", "swap",          "trim",
                             "",        "timestamp", "",     "script"};
        TMethodIndexList list;
        for (const char* id : ids) {
            TMethodIndexEntry entry;
            // An empty id leaves both MethodId and Caption empty, which IsSeparator reads as a
            // separator.
            if (*id) {
                const TBatchMethodKind* kind = TBatchMethodFactory::FindById(id);
                // If this throws, the static is left unbuilt, so the next call tries to build it
                // again.
                if (!kind) throw std::logic_error(std::string("Method kind not registered: ") + id);
                entry.MethodId = id;
                entry.Caption = Q(kind->DisplayName());
            }
            list.push_back(std::move(entry));
        }
        return list;
    }();
    return index;
}

} // namespace qorv
