// An item as the list loads it for the panels that show it: its facts and its metadata read, in a run context of
// its own.
#pragma once

#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/GuiText.h"

#include <QString>

#include <memory>

namespace qorv::test {

inline std::unique_ptr<TRenInfo> LoadedItem(const QString& path) {
    auto item = std::make_unique<TRenInfo>(S(path), true);
    TRunContext context;
    item->LoadInfo(context);
    return item;
}

} // namespace qorv::test
