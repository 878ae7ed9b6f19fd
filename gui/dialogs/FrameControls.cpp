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
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <memory>

#include <algorithm>

namespace qorv {

TStepEdit::TStepEdit(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);

    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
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
    connect(edit_, &QLineEdit::textChanged, this, &TStepEdit::textChanged);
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
    const long long current = edit_->text().trimmed().toLongLong(&isNumber);
    const long long next = isNumber ? current + steps : minimum_;
    edit_->setText(QString::number(std::clamp<long long>(next, minimum_, maximum_)));
}

bool TStepEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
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
    QObject::connect(button, &QToolButton::clicked, button,
                     [=] { TInsertTagWnd::Execute(target, allowNumericValue, regexCheckBox, button->window()); });
    return button;
}

namespace {

// Puts "Insert &Tag" at the top of `field`'s own edit menu; choosing it runs `insert`.
template <class Field, class Insert> void AddInsertTagEntry(Field* field, const QString& caption, Insert insert) {
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(field, &QWidget::customContextMenuRequested, field, [field, caption, insert](const QPoint& at) {
        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QAction* tag = new QAction(caption, menu.get());
        menu->insertAction(menu->actions().value(0), tag);
        menu->insertSeparator(menu->actions().value(1));
        if (menu->exec(field->mapToGlobal(at)) != tag) return;
        insert();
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
    for (QsciScintilla* editor : root->findChildren<QsciScintilla*>())
        if (!editor->isReadOnly())
            AddInsertTagEntry(editor, insertTag,
                              [editor] { TInsertTagWnd::ExecuteOnEditor(editor, false, editor->window()); });
}

void LetListsShrink(QWidget* root) {
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(4);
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
    row->addWidget(combo, 1);
    if (conditionButton) row->addWidget(conditionButton);
    layout->addLayout(row);
    return combo;
}

} // namespace qorv
