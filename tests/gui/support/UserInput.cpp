/*
 * Drives widgets the way a user reaches them. Each helper first checks what a user could see and
 * use; otherwise it refuses with a warning and returns false. Only then does it send real mouse
 * events through QTest. Menus opened by a click run their own event loop, so menu work is set up
 * beforehand on a polling timer (WhenMenu, TMenuClicks) that acts once the popup is active.
 * ChooseFromMenu pairs such a timer with the opening click. ClickCommand tries tool buttons first,
 * then the drop-downs of tool buttons, building a path that ClickMenuPath follows entry by entry.
 */
#include "support/UserInput.h"

#include "support/GuiTestEnvironment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>
#include <QtMath>

namespace qorv::test {

namespace {

QString Described(const QWidget* widget) {
    if (!widget) return "(none)";
    return QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), widget->objectName());
}

// Returns false so that a helper can warn and give up in one statement, as in return Refuse(...).
bool Refuse(const QString& why) {
    qWarning("%s", qPrintable(why));
    return false;
}

// A step of a path matches either the object name or the caption with its "&" marks dropped, so
// "&Open" matches "Open".
bool EntryMatches(const QAction* action, const QString& name) {
    return action->objectName() == name || QString(action->text()).remove('&') == name;
}

// Where a click on `widget` lands when the test names no place: on a check box's or radio button's box, which
// takes clicks where the rest of a widget stretched by its layout does not; elsewhere the centre.
QPoint WhereUsersClick(const QWidget& widget) {
    // The option carries the widget's state and geometry, so the style places the indicator where
    // it paints it.
    QStyleOptionButton option;
    option.initFrom(&widget);
    if (qobject_cast<const QCheckBox*>(&widget))
        return widget.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &widget).center();
    if (qobject_cast<const QRadioButton*>(&widget))
        return widget.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &widget).center();
    return widget.rect().center();
}

// The entries that lead from `menu` to `action` through its submenus; empty when it holds no such entry.
QStringList MenuPathTo(const QMenu& menu, const QAction* action) {
    // Searches depth first, in menu order, and returns the first path found. Each step uses the
    // object name when set, else the caption without "&", which are the two forms ClickMenuPath
    // accepts.
    for (QAction* entry : menu.actions()) {
        const QString step = entry->objectName().isEmpty() ? QString(entry->text()).remove('&') : entry->objectName();
        if (entry == action) return {step};
        if (!entry->menu()) continue;
        const QStringList rest = MenuPathTo(*entry->menu(), action);
        if (!rest.isEmpty()) return QStringList{step} + rest;
    }
    return {};
}

} // namespace

bool ClickOn(QWidget* widget, QPoint at) {
    if (!widget) return Refuse("Nothing to click");
    if (!widget->isVisible()) return Refuse(Described(widget) + " is not shown: no user can click it");
    if (!widget->isEnabled()) return Refuse(Described(widget) + " is disabled");
    // QPoint() and QPoint(0, 0) are both null, so a click at the exact top-left corner cannot be
    // asked for; such a click lands on the default place instead.
    if (at.isNull()) at = WhereUsersClick(*widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    return true;
}

bool ClickChild(const QWidget& root, const QString& name) {
    // findChild searches all descendants, not only direct children, and takes the first widget
    // with that name.
    auto* widget = root.findChild<QWidget*>(name);
    if (!widget) return Refuse(Described(&root) + " has no \"" + name + "\"");
    return ClickOn(widget);
}

QAbstractButton* ButtonOf(const QWidget& root, const QAction* action) {
    // Only tool buttons count; any other kind of button that carries the action is not found here.
    for (auto* button : root.findChildren<QToolButton*>())
        if (button->defaultAction() == action && button->isVisible() && button->isEnabled()) return button;
    return nullptr;
}

bool ClickButtonOf(const QWidget& root, QAction* action) {
    if (!action) return Refuse("No such command");
    QAbstractButton* button = ButtonOf(root, action);
    if (!button) return Refuse("No button in sight shows \"" + action->objectName() + "\"");
    return ClickOn(button);
}

bool ClickCommand(const QWidget& root, QAction* action) {
    if (!action) return Refuse("No such command");
    // A visible button is preferred to a menu entry. ClickButtonOf looks the button up again
    // itself.
    if (ButtonOf(root, action)) return ClickButtonOf(root, action);
    for (auto* button : root.findChildren<QToolButton*>()) {
        if (!button->isVisible() || !button->isEnabled() || !button->menu()) continue;
        const QStringList path = MenuPathTo(*button->menu(), action);
        // The opening click is made inside ChooseFromMenu, after its timer is set, because the
        // drop-down keeps that click from returning until it closes.
        if (!path.isEmpty()) return ChooseFromMenu([button] { return ClickOn(button); }, path);
    }
    return Refuse("Neither a button nor a drop-down in sight shows \"" + action->objectName() + "\"");
}

bool ClickLink(QLabel* label) {
    if (!label) return Refuse("No link to click");
    // Where the label draws its text: laid out as the label lays out rich text, placed by its alignment.
    QTextDocument text;
    // Rebuilds the label's rich-text layout to find the rectangle its text occupies. In a label
    // wider than its text, a click at the label's centre could miss the link.
    text.setDefaultFont(label->font());
    text.setDocumentMargin(0);
    text.setHtml(label->text());
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // The text block takes its ideal width and height, each capped by the room inside the margins.
    // For example, 80 px of text in a 200 px room aligned left gives a click 40 px from the room's
    // left edge.
    const QSize size(qMin(qCeil(text.idealWidth()), room.width()), qMin(qCeil(text.size().height()), room.height()));
    const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, room);
    return ClickOn(label, drawn.center());
}

bool ChooseComboEntry(QComboBox* combo, int index) {
    if (!combo) return Refuse("No drop-down list");
    // Checked before any click, so a bad index never leaves a list open.
    if (index < 0 || index >= combo->count())
        return Refuse("The drop-down list has no entry " + QString::number(index));
    if (!ClickOn(combo)) return false;
    QAbstractItemView* list = combo->view();
    // The list pops up only after the click is processed, so this waits up to kConditionWaitMs for
    // it to show.
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, kConditionWaitMs))
        return Refuse("The drop-down list did not open");
    const QModelIndex entry = list->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
    // Scrolled first so that visualRect yields a point inside the viewport even for an entry far
    // down the list.
    list->scrollTo(entry);
    // The pointer goes to the line before it clicks: a release that comes without a move, as soon after the
    // opening click as a drag would, is not taken as a choice.
    const QPoint line = list->visualRect(entry).center();
    QMouseEvent move(QEvent::MouseMove, line, list->viewport()->mapToGlobal(line), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    return ClickOn(list->viewport(), line);
}

QMenu* OpenMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

bool ClickMenuPath(QMenu& menu, const QStringList& path) {
    if (path.isEmpty()) return Refuse("No menu entry named");
    if (!menu.isVisible()) return Refuse("The menu is not open");
    QAction* entry = nullptr;
    for (QAction* action : menu.actions())
        if (!entry && EntryMatches(action, path.front())) entry = action;
    if (!entry) return Refuse("The menu has no entry \"" + path.front() + "\"");
    if (!entry->isVisible() || !entry->isEnabled()) return Refuse("\"" + path.front() + "\" is hidden or disabled");
    // Clicking an entry that has a submenu opens the submenu rather than triggering anything; the
    // next step waits for it.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
    if (path.size() == 1) return true;
    QMenu* submenu = entry->menu();
    if (!submenu) return Refuse("\"" + path.front() + "\" has no submenu");
    if (!QTest::qWaitFor([submenu] { return submenu->isVisible(); }, kConditionWaitMs))
        return Refuse("The submenu \"" + path.front() + "\" did not open");
    return ClickMenuPath(*submenu, path.mid(1));
}

// Polls every 5 ms. The timer stops before act runs, so act runs once, and destroying the returned
// timer before any menu opens cancels it. The lambda keeps a raw pointer to the timer, which the
// returned unique_ptr owns.
std::unique_ptr<QTimer> WhenMenu(std::function<void(QMenu&)> act) {
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), act = std::move(act)] {
        QMenu* menu = OpenMenu();
        if (!menu || !menu->isVisible()) return;
        timer->stop();
        act(*menu);
    });
    timer->start(5);
    return timer;
}

TMenuClicks::TMenuClicks(QMenu& menu, QStringList clicks) : menu_(menu), clicks_(std::move(clicks)) {
    // Each hide re-arms Act for the menu's next drop-down. Using timer_ as the context drops this
    // connection when the object is destroyed.
    QObject::connect(&menu_, &QMenu::aboutToHide, &timer_, [this] { acted_ = false; });
    QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
    timer_.start(5);
}

bool TMenuClicks::Done() const {
    // Requires every caption to be used and the menu to be hidden, so a last click that leaves the
    // menu open does not count as done.
    return Shown.size() == clicks_.size() && !menu_.isVisible();
}

QString TMenuClicks::Report() const {
    QStringList shown;
    for (const QStringList& entries : Shown)
        shown << "[" + entries.join(", ") + "]";
    // For example, two showings give "shown: [Open, Save] [Close]", with " (still open)" appended
    // while the menu is visible.
    return "shown: " + shown.join(" ") + (menu_.isVisible() ? " (still open)" : "");
}

void TMenuClicks::Act() {
    // Acts at most once per showing, only while this menu is the active popup, and not after the
    // last caption has been used.
    if (acted_ || QApplication::activePopupWidget() != &menu_ || Shown.size() == clicks_.size()) return;
    acted_ = true;
    QStringList entries;
    for (const QAction* action : menu_.actions())
        if (action->isVisible() && !action->isSeparator()) entries << action->text();
    Shown << entries;
    // The nth showing takes the nth caption: after the first showing, Shown holds one entry, so
    // clicks_[0] is chosen.
    const QString wanted = clicks_[Shown.size() - 1];
    // Captions are compared exactly, "&" included, unlike EntryMatches.
    for (QAction* action : menu_.actions())
        if (action->isVisible() && action->text() == wanted) {
            QTest::mouseClick(&menu_, Qt::LeftButton, {}, menu_.actionGeometry(action).center());
            return;
        }
    // When no visible entry has the wanted caption, the menu closes without triggering anything,
    // and that counts as this showing's answer.
    menu_.close();
}

bool ChooseFromMenu(const std::function<bool()>& open, const QStringList& path) {
    bool opened = false;
    bool clicked = false;
    // The timer is set before open() runs, because a menu opened by a click makes that click
    // return only after the menu closes. The timer is destroyed when this function returns.
    const auto choose = WhenMenu([&](QMenu& menu) {
        opened = true;
        clicked = ClickMenuPath(menu, path);
        // A refused entry leaves the menu open: close it, or a click that opened it with its own loop would
        // never return.
        if (!clicked)
            while (QMenu* open = OpenMenu())
                open->close();
    });
    if (!open()) return false;
    // When open() blocked in the menu's loop, opened is already true here; otherwise the wait
    // gives the timer time to fire.
    if (!QTest::qWaitFor([&] { return opened; }, kConditionWaitMs)) return Refuse("No menu opened");
    return clicked;
}

bool RightClick(QWidget* widget, QPoint at) {
    if (!widget) return Refuse("Nothing to right-click");
    if (!widget->isVisible()) return Refuse(Described(widget) + " is not shown: no user can right-click it");
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window) return Refuse(Described(top) + " has no window");
    // Sent to the QWindow rather than to the widget, so Qt routes it as a window-system event to
    // whatever widget lies under that point. The point is mapped from widget coordinates to global
    // coordinates and then to window coordinates.
    QTest::mouseClick(window, Qt::RightButton, {}, window->mapFromGlobal(widget->mapToGlobal(at)));
    return true;
}

bool ChooseFromContextMenu(QWidget* widget, const QStringList& path, QPoint at) {
    return ChooseFromMenu([&] { return RightClick(widget, at); }, path);
}

} // namespace qorv::test
