// Picks the editor frame of a method by its kind. Kinds whose own frame is not written yet get the generic
// read-only frame; a new frame only needs its row in the table of the .cpp.
#pragma once

#include "gui/dialogs/MethodFrame.h"

namespace qorv {

// A new frame for `method`, parented to `parent`, loaded from the method. A method of a kind the method panel
// does not list raises std::runtime_error "Unknown batch method: " and its id.
TMethodFrame* CreateMethodFrame(TBatchMethod& method, QWidget* parent);

} // namespace qorv
