#include "gui/dialogs/MethodFrameFactory.h"

#include "gui/core/MethodCatalogue.h"
#include "gui/dialogs/MethodFrameList.h"
#include "gui/dialogs/MethodFrameListReplace.h"

#include <map>
#include <stdexcept>
#include <string>

namespace qorv {

namespace {

using TFrameCreator = TMethodFrame* (*)(TBatchMethod& method, QWidget* parent);

template <class TFrame> TMethodFrame* MakeFrame(TBatchMethod& method, QWidget* parent) {
    return new TFrame(method, parent);
}

// Frames written for one kind, by method id.
const std::map<std::string, TFrameCreator>& FrameCreators() {
    static const std::map<std::string, TFrameCreator> creators{
        {"list", &MakeFrame<TMethodFrameList>},
        {"listreplace", &MakeFrame<TMethodFrameListReplace>},
    };
    return creators;
}

} // namespace

TMethodFrame* CreateMethodFrame(TBatchMethod& method, QWidget* parent) {
    const std::string id = method.GetMethodName();
    if (const auto found = FrameCreators().find(id); found != FrameCreators().end())
        return found->second(method, parent);
    for (const TMethodIndexEntry& entry : GetMethodIndex())
        if (entry.MethodId == id) return new TMethodFrameGeneric(method, parent);
    throw std::runtime_error("Unknown batch method: " + id);
}

} // namespace qorv
