// The catalogue of method kinds from which the add-method and change-method menus are built: the kinds in
// menu order, with separator rows between the groups. Captions are taken in the language current at the first
// request and kept for the life of the process.
#pragma once

#include "methods/BatchMethod.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace qorv {

struct TMethodIndexEntry {
    QString Caption;      // the kind's display name; empty for a separator
    std::string MethodId; // the method factory's id ("newname"); empty for a separator

    bool IsSeparator() const { return MethodId.empty(); }
    // A new method of this kind with its constructor's settings; raises std::logic_error for a separator.
    std::unique_ptr<TBatchMethod> Create() const;
};

using TMethodIndexList = std::vector<TMethodIndexEntry>;

// Built on the first call; the same list afterwards.
const TMethodIndexList& GetMethodIndex();

} // namespace qorv
