/*
 * Maps a batch method's id to a function that builds its editor frame. CreateMethodFrame looks the
 * id up in a static table of creators first. An id missing from the table but listed in the method
 * index gets the generic frame. Any other id raises std::runtime_error.
 */
#include "gui/dialogs/MethodFrameFactory.h"

#include "gui/core/MethodCatalogue.h"
#include "gui/dialogs/MethodFrameAdd.h"
#include "gui/dialogs/MethodFrameGeneric.h"
#include "gui/dialogs/MethodFrameList.h"
#include "gui/dialogs/MethodFrameListReplace.h"
#include "gui/dialogs/MethodFrameMove.h"
#include "gui/dialogs/MethodFrameNewCase.h"
#include "gui/dialogs/MethodFrameNewName.h"
#include "gui/dialogs/MethodFrameRemove.h"
#include "gui/dialogs/MethodFrameRemovePattern.h"
#include "gui/dialogs/MethodFrameRenumber.h"
#include "gui/dialogs/MethodFrameReplace.h"
#include "gui/dialogs/MethodFrameScript.h"
#include "gui/dialogs/MethodFrameSwap.h"
#include "gui/dialogs/MethodFrameTimestamp.h"
#include "gui/dialogs/MethodFrameTrim.h"

#include <map>
#include <stdexcept>
#include <string>

namespace qorv {

namespace {

using TFrameCreator = TMethodFrame* (*)(TBatchMethod& method, QWidget* parent);

// One instance per frame class, so every table entry fits the single function-pointer type
// TFrameCreator.
template <class Frame> TMethodFrame* CreateFrame(TBatchMethod& method, QWidget* parent) {
    return new Frame(method, parent);
}

// Frames written for one kind, by method id.
const std::map<std::string, TFrameCreator>& FrameCreators() {
    // Built on the first call and kept afterwards; C++ makes the initialisation of a
    // function-local static happen once, even across threads.
    static const std::map<std::string, TFrameCreator> creators = {
        {"newname", &CreateFrame<TMethodFrameNewName>},
        {"add", &CreateFrame<TMethodFrameAdd>},
        {"move", &CreateFrame<TMethodFrameMove>},
        {"swap", &CreateFrame<TMethodFrameSwap>},
        {"replace", &CreateFrame<TMethodFrameReplace>},
        {"removepattern", &CreateFrame<TMethodFrameRemovePattern>},
        {"trim", &CreateFrame<TMethodFrameTrim>},
        {"newcase", &CreateFrame<TMethodFrameNewCase>},
        {"remove", &CreateFrame<TMethodFrameRemove>},
        {"renumber", &CreateFrame<TMethodFrameRenumber>},
        {"timestamp", &CreateFrame<TMethodFrameTimestamp>},
        {"script",
         [](TBatchMethod& method, QWidget* parent) -> TMethodFrame* {
             // The Script frame takes the derived method type, so this entry casts first. The cast
             // is on a reference, so a method whose id is "script" but whose object is not a
             // TBatchMethodScript throws std::bad_cast.
             return new TMethodFrameScript(dynamic_cast<TBatchMethodScript&>(method), parent);
         }},
        {"list", &CreateFrame<TMethodFrameList>},
        {"listreplace", &CreateFrame<TMethodFrameListReplace>},
    };
    return creators;
}

} // namespace

TMethodFrame* CreateMethodFrame(TBatchMethod& method, QWidget* parent) {
    const std::string id = method.GetMethodName();
    // The table is checked before the index, so an id listed in both gets its own frame rather
    // than the generic one.
    if (const auto found = FrameCreators().find(id); found != FrameCreators().end())
        return found->second(method, parent);
    // Linear scan of the method index, reached only by ids with no creator in the table.
    for (const TMethodIndexEntry& entry : GetMethodIndex())
        if (entry.MethodId == id) return new TMethodFrameGeneric(method, parent);
    throw std::runtime_error("Unknown batch method: " + id);
}

} // namespace qorv
