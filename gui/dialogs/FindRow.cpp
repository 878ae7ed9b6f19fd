/*
 * Builds the frame's hidden Find action and the find row. The row watches its own line edit,
 * turning Return into a click on Find, which emits findNext with the field's text, and turning
 * Escape into hiding plus closed.
 */
#include "gui/dialogs/FindRow.h"

#include "gui/core/GuiText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qorv {

// With this context, the action's shortcut works only while the focus is inside frame, so several
// frames in one window do not clash. This function sets no shortcut and connects no handler.
QAction* MakeFindAction(QWidget* frame) {
    auto* action = new QAction(Tr("frame.list.find", "Find"), frame);
    action->setObjectName("mniFind");
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setVisible(false);
    frame->addAction(action);
    return action;
}

TFindRow::TFindRow(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlFind");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("edtFind");
    edit_->installEventFilter(this);
    findButton_ = new QPushButton(Tr("frame.list.find", "Find"), this);
    findButton_->setObjectName("btnFindNext");
    // Not an auto-default, so focusing it does not make it the window's default button. Return in
    // the field reaches it only through eventFilter.
    findButton_->setAutoDefault(false);
    layout->addWidget(edit_, 1);
    layout->addWidget(findButton_);
    connect(findButton_, &QPushButton::clicked, this, [this] { emit findNext(edit_->text()); });
    hide();
}

void TFindRow::Toggle() {
    // isHidden tests the row's own flag, so toggling works even while a parent is hidden.
    setVisible(isHidden());
    if (!isHidden()) edit_->setFocus();
}

bool TFindRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() goes through the clicked connection, so Return and the button share one path
            // to findNext.
            findButton_->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            emit closed();
            return true;
        }
    }
    // Keys other than Return, Enter and Escape, and all events of other watched objects, pass
    // through unchanged.
    return QWidget::eventFilter(watched, event);
}

} // namespace qorv
