/*
 * Shared controls for the method editor frames. TStepEdit joins a line edit and two auto-repeating
 * arrow buttons: the buttons and its event filter both call StepBy, which rewrites the text, and
 * the edit's own change signal is passed on as the widget's. The edit-menu helper swaps the
 * built-in context menu of each editable field under a root for one built on demand with an
 * "Insert Tag" entry on top. LetListsShrink lowers every list's size hint and gives each a paint
 * filter that elides the current entry. AddApplyToRow builds the "Apply to:" row.
 */
#include "gui/dialogs/FrameControls.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/main/AppGuiHelper.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <memory>

#include <algorithm>

namespace qorv {

TStepEdit::TStepEdit(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum) {
    // Zero margins and spacing make the edit and the arrow column look like one control.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    // The filter sees the edit's key presses first, so Up and Down step the number instead of
    // reaching the edit.
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);

    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    // Auto-repeat steps again and again while a button is held. NoFocus keeps the caret in the
    // edit. Each arrow is half the edit's height, at least 8, so the two stack to about the edit's
    // height: a hint of 22 gives two buttons of 11.
    const auto makeArrow = [this, arrows](Qt::ArrowType arrow, int steps) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, std::max(8, edit_->sizeHint().height() / 2));
        connect(button, &QToolButton::clicked, this, [this, steps] { StepBy(steps); });
        arrows->addWidget(button);
        return button;
    };
    up_ = makeArrow(Qt::UpArrow, 1);
    down_ = makeArrow(Qt::DownArrow, -1);
    layout->addLayout(arrows);
    // Typing and stepping both change the edit's text, so both reach listeners through this one
    // signal.
    connect(edit_, &QLineEdit::textChanged, this, &TStepEdit::textChanged);
    // Focus given to the widget, as by a label's mnemonic, lands in the edit.
    setFocusProxy(edit_);
}

QString TStepEdit::text() const {
    return edit_->text();
}

void TStepEdit::setText(const QString& text) {
    edit_->setText(text);
}

void TStepEdit::StepBy(int steps) {
    bool isNumber = false;
    // The text is parsed as a long long, so adding a step to a value near the int limit cannot
    // overflow before the clamp.
    const long long current = edit_->text().trimmed().toLongLong(&isNumber);
    // Text that is not a number, such as a tag, restarts at the minimum itself rather than at
    // minimum plus the step. With [0, 10]: "10" plus one is clamped to 10, " 5 " minus one gives
    // 4, and a tag gives 0.
    const long long next = isNumber ? current + steps : minimum_;
    edit_->setText(QString::number(std::clamp<long long>(next, minimum_, maximum_)));
}

bool TStepEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only unmodified Up and Down are taken, and returning true consumes them. Every other key
        // goes on to the edit.
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            StepBy(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QToolButton* MakeInsertTagButton(QLineEdit* target, bool allowNumericValue, QCheckBox* regexCheckBox, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText("...");
    button->setAutoRaise(true);
    button->setToolTip(Tr("lang.caption_textfieldvalue", "Text field value"));
    // The lambda holds copies of the arguments, and the button is the receiver, so the connection
    // ends with the button. The dialog's parent is whatever window holds the button at the moment
    // of the click.
    QObject::connect(button, &QToolButton::clicked, button,
                     [=] { TInsertTagWnd::Execute(target, allowNumericValue, regexCheckBox, button->window()); });
    return button;
}

namespace {

// Puts "Insert &Tag" at the top of `field`'s own edit menu; choosing it runs `insert`.
template <class Field, class Insert> void AddInsertTagEntry(Field* field, const QString& caption, Insert insert) {
    // With a custom policy the field no longer shows its own menu, so the handler below builds one
    // each time.
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(field, &QWidget::customContextMenuRequested, field, [field, caption, insert](const QPoint& at) {
        // The menu is deleted when the handler returns, and the action goes with it since the menu
        // owns it.
        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QAction* tag = new QAction(caption, menu.get());
        // On an empty menu value(0) gives null, and inserting before null appends.
        menu->insertAction(menu->actions().value(0), tag);
        // The separator goes before the entry that was first, which is now at index 1.
        menu->insertSeparator(menu->actions().value(1));
        // Any standard entry has already run inside exec, and a dismissed menu returns null;
        // neither needs more.
        if (menu->exec(field->mapToGlobal(at)) != tag) return;
        insert();
        // Focus returns to the field once the dialog has closed.
        field->setFocus();
    });
}

} // namespace

void AddInsertTagToEditMenus(QWidget* root) {
    const QString insertTag = Tr("lang.mniinserttag", "Insert &Tag");
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        // Combo boxes' own edits and read-only fields have nothing a tag could go into.
        if (edit->isReadOnly() || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
        AddInsertTagEntry(edit, insertTag, [edit] { TInsertTagWnd::Execute(edit, false, nullptr, edit->window()); });
    }
    // Code editors take the tag through the editor-specific entry point instead of a line edit's.
    for (QsciScintilla* editor : root->findChildren<QsciScintilla*>())
        if (!editor->isReadOnly())
            AddInsertTagEntry(editor, insertTag,
                              [editor] { TInsertTagWnd::ExecuteOnEditor(editor, false, editor->window()); });
}

namespace {

// Marks the drop-down lists that elide their entry (the layout check reads it).
constexpr const char* kElidingComboProperty = "elidesEntries";

// Draws a drop-down list that is narrower than its entry with the entry cut by "…" instead of clipped
// mid-letter, and gives it the whole entry as its tooltip.
class TElidingCombo final : public QObject {
public:
    // The filter is parented to the combo, so it is deleted with it. The property lets
    // LetListsShrink see the combo is already handled.
    explicit TElidingCombo(QComboBox* combo) : QObject(combo), combo_(combo) {
        combo->installEventFilter(this);
        combo->setProperty(kElidingComboProperty, true);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // An editable list shows a real line edit, so its own painting is left alone.
        if (watched != combo_ || event->type() != QEvent::Paint || combo_->isEditable()) return false;
        // The style option is built by hand, and only its text is replaced by the elided one.
        QStyleOptionComboBox option;
        option.initFrom(combo_);
        option.editable = false;
        option.frame = combo_->hasFrame();
        option.subControls = QStyle::SC_All;
        option.currentIcon = combo_->itemIcon(combo_->currentIndex());
        option.iconSize = combo_->iconSize();
        const QRect field =
            combo_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo_);
        // The icon's width plus 4 pixels is kept clear for the icon. A 100-pixel field with a
        // 16-pixel icon leaves 80 pixels for text.
        const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
        const QString text = combo_->currentText();
        option.currentText = combo_->fontMetrics().elidedText(text, Qt::ElideRight, field.width() - iconRoom);
        // The tooltip is cleared when the text fits, so an earlier cut entry's tooltip does not
        // linger.
        combo_->setToolTip(option.currentText == text ? QString() : text);
        QStylePainter painter(combo_);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        // Returning true stops the combo's own paint, which would draw the unelided text over
        // this.
        return true;
    }

private:
    QComboBox* combo_;
};

} // namespace

void LetListsShrink(QWidget* root) {
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        // The size hint is then based on 4 characters plus the icon instead of the longest entry.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(4);
        // The property check means calling this again on the same root adds no second filter.
        if (!combo->property(kElidingComboProperty).toBool()) new TElidingCombo(combo);
    }
}

QComboBox* AddApplyToRow(QBoxLayout* layout, QWidget* parent, QToolButton* conditionButton) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(Tr("lang.lblapplyto", "Apply to:"), parent);
    label->setObjectName("lblApplyTo");
    auto* combo = new QComboBox(parent);
    combo->setObjectName("cbApplyTo");
    TAppGuiHelper::FillApplyToCombo(combo);
    label->setBuddy(combo);
    row->addWidget(label);
    // A stretch of 1 gives the list the row's spare width. The condition button keeps its natural
    // size at the end.
    row->addWidget(combo, 1);
    if (conditionButton) row->addWidget(conditionButton);
    layout->addLayout(row);
    return combo;
}

} // namespace qorv
