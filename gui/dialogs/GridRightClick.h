// Grids that open a cell's editor as soon as the cell becomes current: a right-click there must still bring up
// the grid's own context menu, not the menu of an editor that the click itself opened.
#pragma once

class QAbstractItemView;

namespace qorv {

// A right press on a cell of `view` makes that cell current, as a left press does, so that the context menu acts
// on the row the user clicked; unlike a left press it opens no editor. Double-click, typing and F2 edit as
// before. Where the view has a context menu of its own, a right-click on an open editor ends the editing and
// shows the view's menu instead of the editor's.
void KeepRightClickFromEditing(QAbstractItemView& view);

} // namespace qorv
