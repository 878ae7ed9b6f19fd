// Reaching a command as a user does: a click on the button that shows it, on its entry in an open menu or a
// right-click that opens a menu. A test that calls the slot or triggers the action passes when the slot is
// connected in the wrong order, when a focus handler changes what is under the pointer, or when nothing shows
// the command at all; these clicks run that wiring too.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QWidget;

namespace qorv::test {

// Clicks `widget` with the left button at `at` (when null: its centre, or a check box's or radio button's box).
// False, with a warning that says why, when a user could not click it: missing, hidden or disabled.
[[nodiscard]] bool ClickOn(QWidget* widget, QPoint at = {});

// Clicks the button (or other widget) named `name` under `root` (ClickOn).
[[nodiscard]] bool ClickChild(const QWidget& root, const QString& name);

// The shown and enabled button under `root` that stands for `action` (its default action); null when none is in
// sight.
QAbstractButton* ButtonOf(const QWidget& root, const QAction* action);

// Clicks the button under `root` that shows `action`. False, with a warning, when no such button is in sight.
[[nodiscard]] bool ClickButtonOf(const QWidget& root, QAction* action);

// Clicks the command `action` under `root` as a user finds it: its button when one is in sight, else its entry
// in the drop-down of a tool button in sight (a folded group of the tool strip, a button's menu).
[[nodiscard]] bool ClickCommand(const QWidget& root, QAction* action);

// Clicks the link of a label that shows one link (a link label, the status bar's "Last result"), on its text.
[[nodiscard]] bool ClickLink(QLabel* label);

// Chooses the entry `index` of a closed drop-down list: a click opens its list, a click on the line chooses it.
[[nodiscard]] bool ChooseComboEntry(QComboBox* combo, int index);

// The popup menu that is open; null when none is.
QMenu* OpenMenu();

// Clicks the entry of `menu` (which must be open) found by `path`: each step names an entry by its object name
// or its caption without "&"; a step before the last opens that entry's submenu. False, with a warning, when an
// entry is missing, hidden or disabled, or a submenu does not open.
[[nodiscard]] bool ClickMenuPath(QMenu& menu, const QStringList& path);

// Acts on the next popup menu once it is open, as long as the returned timer lives: menus opened by a click
// (a tool button's drop-down, a context menu) run their own event loop, so the click that opens them returns
// only when they have closed.
std::unique_ptr<QTimer> WhenMenu(std::function<void(QMenu&)> act);

// While it lives: clicks one entry of `menu` each time it drops down, the next of `clicks` by its caption, and keeps
// what each showing offered (its shown entries' captions) in `Shown`; a caption the menu does not hold, such as
// "Close", closes it without a click. Each drop-down has a loop of its own until it closes, so a timer acts in it.
class TMenuClicks {
public:
    TMenuClicks(QMenu& menu, QStringList clicks);
    QList<QStringList> Shown;
    // Every click given and the menu closed.
    bool Done() const;
    // What was shown, for a failure message.
    QString Report() const;

private:
    void Act();

    QMenu& menu_;
    QStringList clicks_;
    QTimer timer_;
    bool acted_ = false;
};

// Opens a menu by `open` (a click that returns whether it could be given) and clicks the entry of `path` in it
// (ClickMenuPath). False, with a warning, when no menu opens or the entry cannot be clicked.
[[nodiscard]] bool ChooseFromMenu(const std::function<bool()>& open, const QStringList& path);

// A right-click at `at` in `widget`, delivered through its window as the window system delivers it: the press
// opens the context menu of whatever widget is under the pointer. `widget`'s window must be shown.
[[nodiscard]] bool RightClick(QWidget* widget, QPoint at);

// Right-clicks `widget` at `at` (RightClick) and clicks the entry of `path` in the context menu that opens
// (ClickMenuPath).
[[nodiscard]] bool ChooseFromContextMenu(QWidget* widget, const QStringList& path, QPoint at = QPoint(10, 10));

} // namespace qorv::test
