/*
 * A modal dialog that sets the value of a text field, either as a number from 1 to 999 or as a
 * pattern. The pattern is put together in a pattern field that is fed by the tag picker and by a
 * list of saved patterns. The static Execute functions create the dialog, set its target (a line
 * edit or a QsciScintilla editor) and its options, and run it. Prepare runs at the first show,
 * after those setters, and reads the target's current value to choose the mode. Edits restart a
 * 250 ms timer before the pattern is checked. Accepting stores the saved patterns in Config and
 * then writes the value, and the regex choice, back to the caller's widgets.
 */
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/dialogs/EntryDropList.h"

#include "base/Numbers.h"
#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/PatternCheck.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/InsertTag.h"
#include "gui/main/AppGuiHelper.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qorv {

namespace {

// The spin box's range, and the bounds that Prepare clamps a target's number to.
constexpr int kNumericMinimum = 1;
constexpr int kNumericMaximum = 999;

QLabel* LinkLabel(const QString& text, QWidget* parent) {
    // The text is HTML-escaped so that a translation with "<" or "&" shows as written. The link's
    // href is not read by the dialog's handler.
    auto* label = new QLabel(QString("<a href=\"help\">%1</a>").arg(text.toHtmlEscaped()), parent);
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TInsertTagWnd::TInsertTagWnd(QWidget* owner) : QDialog(owner) {
    setObjectName("InsertTagWnd");
    setWindowTitle(Tr("lang.caption_textfieldvalue", "Text field value"));
    auto* layout = new QVBoxLayout(this);

    rbNumericValue_ = new QRadioButton(Tr("inserttagwndu.rbnumericvalue", "Numeric value"), this);
    rbNumericValue_->setObjectName("rbNumericValue");
    layout->addWidget(rbNumericValue_);
    pnlNumericValue_ = new QWidget(this);
    pnlNumericValue_->setObjectName("pnlNumericValue");
    auto* numericLayout = new QHBoxLayout(pnlNumericValue_);
    // Indents the panel 20 px under its radio button.
    numericLayout->setContentsMargins(20, 0, 0, 0);
    edtNumericValue_ = new QSpinBox(pnlNumericValue_);
    edtNumericValue_->setObjectName("edtNumericValue");
    edtNumericValue_->setRange(kNumericMinimum, kNumericMaximum);
    edtNumericValue_->setValue(1);
    numericLayout->addWidget(edtNumericValue_);
    numericLayout->addStretch();
    layout->addWidget(pnlNumericValue_);

    rbPattern_ = new QRadioButton(Tr("inserttagwndu.rbpattern", "Pattern"), this);
    rbPattern_->setObjectName("rbPattern");
    layout->addWidget(rbPattern_);
    pnlPattern_ = new QWidget(this);
    pnlPattern_->setObjectName("pnlPattern");
    auto* patternLayout = new QVBoxLayout(pnlPattern_);
    patternLayout->setContentsMargins(20, 0, 0, 0);
    edtPattern_ = new QLineEdit(pnlPattern_);
    edtPattern_->setObjectName("edtPattern");
    patternLayout->addWidget(edtPattern_);
    auto* regexRow = new QHBoxLayout;
    chkUseRegularExpressions_ =
        new QCheckBox(Tr("inserttagwndu.chkuseregularexpressions", "Use regular expressions"), pnlPattern_);
    chkUseRegularExpressions_->setObjectName("chkUseRegularExpressions");
    lblRegexHelp_ = LinkLabel(Tr("inserttagwndu.lblregexhelp", "Help with regular expressions"), pnlPattern_);
    lblRegexHelp_->setObjectName("lblRegexHelp");
    regexRow->addWidget(chkUseRegularExpressions_);
    regexRow->addWidget(lblRegexHelp_);
    regexRow->addStretch();
    patternLayout->addLayout(regexRow);

    // Tags on the left, the saved patterns beside them: both feed the one pattern field above.
    auto* columns = new QHBoxLayout;
    auto* tagsColumn = new QVBoxLayout;
    auto* lblTags = new QLabel(Tr("inserttagwndu.lbltags", "Tags:"), pnlPattern_);
    lblTags->setObjectName("lblTags");
    tagsColumn->addWidget(lblTags);
    auto* pnlTags = new QWidget(pnlPattern_);
    pnlTags->setObjectName("pnlTags");
    auto* tagsLayout = new QVBoxLayout(pnlTags);
    tagsLayout->setContentsMargins(0, 0, 0, 0);
    picker_ = new TInsertTag(pnlTags);
    picker_->SetTargetEdit(edtPattern_);
    tagsLayout->addWidget(picker_);
    // Keeps the picker large enough to show entries even when the dialog is small.
    pnlTags->setMinimumSize(320, 260);
    tagsColumn->addWidget(pnlTags, 1);
    columns->addLayout(tagsColumn, 3);

    auto* savedColumn = new QVBoxLayout;
    auto* savedHeader = new QHBoxLayout;
    auto* lblSavedPatterns = new QLabel(Tr("inserttagwndu.lblsavedpatterns", "Saved patterns:"), pnlPattern_);
    lblSavedPatterns->setObjectName("lblSavedPatterns");
    auto* btnAdd = new QPushButton(Tr("inserttagwndu.btnadd", "Add"), pnlPattern_);
    btnAdd->setObjectName("btnAdd");
    // Not auto-default, so Enter in the pattern field triggers OK, the default button, rather than
    // Add.
    btnAdd->setAutoDefault(false);
    savedHeader->addWidget(lblSavedPatterns);
    savedHeader->addStretch();
    savedHeader->addWidget(btnAdd);
    savedColumn->addLayout(savedHeader);
    // The saved patterns take a drag only from themselves; the dragged entry takes the place of the one it is
    // dropped on.
    auto* patterns = new TEntryDropList(pnlPattern_);
    patterns->setDropIndicatorShown(false);
    // Takes the dragged row out and puts it in at the drop row. Dragging row 0 of A, B, C, D onto
    // C (row 2) gives B, C, A, D.
    patterns->Drop = [patterns](int from, int to) {
        QListWidgetItem* dragged = patterns->takeItem(from);
        patterns->insertItem(to, dragged);
        patterns->clearSelection();
        patterns->setCurrentItem(dragged);
    };
    lstPatterns_ = patterns;
    lstPatterns_->setObjectName("lstPatterns");
    lstPatterns_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list's context menu shows the actions added to it, here only Remove.
    lstPatterns_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remove = new QAction(Tr("inserttagwndu.mnisavedpatternsremove", "Remove"), lstPatterns_);
    remove->setObjectName("mniSavedPatternsRemove");
    lstPatterns_->addAction(remove);
    // Saved patterns are listed in the order Config stores them.
    for (const std::string& pattern : Config().Patterns)
        lstPatterns_->addItem(Q(pattern));
    savedColumn->addWidget(lstPatterns_, 1);
    columns->addLayout(savedColumn, 2);
    patternLayout->addLayout(columns, 1);
    layout->addWidget(pnlPattern_, 1);

    auto* pnlStatus = new QWidget(this);
    pnlStatus->setObjectName("pnlStatus");
    auto* statusLayout = new QHBoxLayout(pnlStatus);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    lblStatus_ = new QLabel(pnlStatus);
    lblStatus_->setObjectName("lblStatus");
    // The status line shows pattern problems in the theme's error colour.
    lblStatus_->setStyleSheet(TAppGuiHelper::TextColorStyle(ThemeColors().Error));
    statusLayout->addWidget(lblStatus_, 1);
    layout->addWidget(pnlStatus);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK_ = new QPushButton(Tr("lang.btnok", "OK"), this);
    btnOK_->setObjectName("btnOK");
    btnOK_->setDefault(true);
    auto* btnCancel = new QPushButton(Tr("lang.btncancel", "Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    validationTimer_ = new QTimer(this);
    validationTimer_->setObjectName("ValidationTimer");
    validationTimer_->setSingleShot(true);
    // Each restart resets the wait, so the pattern is checked 250 ms after the last change.
    validationTimer_->setInterval(250);

    connect(rbNumericValue_, &QRadioButton::toggled, this, &TInsertTagWnd::RadioChange);
    connect(rbPattern_, &QRadioButton::toggled, this, &TInsertTagWnd::RadioChange);
    connect(edtPattern_, &QLineEdit::textChanged, this, &TInsertTagWnd::RestartValidation);
    connect(chkUseRegularExpressions_, &QCheckBox::toggled, this, [this](bool checked) {
        // The regex help link is shown only while regular expressions are on, and a change of mode
        // checks the pattern again.
        lblRegexHelp_->setVisible(checked);
        RestartValidation();
    });
    connect(lblRegexHelp_, &QLabel::linkActivated, this, [] { TAppGuiHelper::OpenUserGuide("regular_expresions"); });
    connect(validationTimer_, &QTimer::timeout, this, &TInsertTagWnd::Validate);
    connect(btnAdd, &QPushButton::clicked, this, &TInsertTagWnd::AddPattern);
    connect(remove, &QAction::triggered, this, &TInsertTagWnd::RemoveSelectedPatterns);
    connect(lstPatterns_, &QListWidget::itemClicked, this,
            [this](const QListWidgetItem* item) { edtPattern_->setText(item->text()); });
    connect(lstPatterns_, &QListWidget::itemDoubleClicked, this, [this](const QListWidgetItem* item) {
        edtPattern_->setText(item->text());
        accept();
    });
    connect(btnOK_, &QPushButton::clicked, this, &TInsertTagWnd::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TInsertTagWnd::reject);

    // Restores the size and position that done saved last time.
    TAppGuiHelper::RestoreFormGeometry(this);
}

bool TInsertTagWnd::Execute(QLineEdit* target, bool allowNumericValue, QCheckBox* regexCheckBox, QWidget* parent,
                            const QString& caption) {
    TInsertTagWnd dialog(parent);
    // An empty caption keeps the default title.
    if (!caption.isEmpty()) dialog.setWindowTitle(caption);
    // The setters only store their values; Prepare applies them when the dialog is first shown.
    dialog.SetTargetEdit(target);
    dialog.SetAllowNumericValue(allowNumericValue);
    dialog.SetRegexCheckBox(regexCheckBox);
    // True when the dialog was accepted, by which time accept has written the value into the
    // target.
    return dialog.exec() == QDialog::Accepted;
}

bool TInsertTagWnd::ExecuteOnEditor(QsciScintilla* target, bool allowNumericValue, QWidget* parent) {
    TInsertTagWnd dialog(parent);
    dialog.SetTargetCodeEditor(target);
    dialog.SetAllowNumericValue(allowNumericValue);
    return dialog.exec() == QDialog::Accepted;
}

void TInsertTagWnd::showEvent(QShowEvent* event) {
    // Prepare runs once, so showing the dialog again does not reset what the user changed.
    if (!prepared_) Prepare();
    QDialog::showEvent(event);
}

void TInsertTagWnd::Prepare() {
    prepared_ = true;
    QString value;
    if (targetEdit_)
        value = targetEdit_->text();
    else if (targetCodeEditor_)
        value = targetCodeEditor_->text();
    rbNumericValue_->setVisible(allowNumericValue_);
    pnlNumericValue_->setVisible(allowNumericValue_);
    // Numeric mode is chosen only when it is allowed and the value passes IsAllDigits. "0" becomes
    // 1 and "5000" becomes 999. A digit string too long for toLongLong fails the conversion and
    // also becomes 999.
    if (allowNumericValue_ && !value.isEmpty() && IsAllDigits(S(value))) {
        rbNumericValue_->setChecked(true);
        bool isNumber = false;
        const long long number = value.toLongLong(&isNumber);
        edtNumericValue_->setValue(
            isNumber ? static_cast<int>(std::clamp<long long>(number, kNumericMinimum, kNumericMaximum))
                     : kNumericMaximum);
        edtNumericValue_->setFocus();
    } else {
        rbPattern_->setChecked(true);
        if (!value.isEmpty()) edtPattern_->setText(value);
        edtPattern_->setFocus();
    }
    // The regex option is offered only when the caller passed a checkbox, and it starts with that
    // checkbox's state.
    chkUseRegularExpressions_->setVisible(regexCheckBox_ != nullptr);
    if (regexCheckBox_) chkUseRegularExpressions_->setChecked(regexCheckBox_->isChecked());
    lblRegexHelp_->setVisible(chkUseRegularExpressions_->isChecked());
    // Sets which panel is enabled and starts the first check.
    RadioChange();
}

void TInsertTagWnd::RadioChange() {
    pnlNumericValue_->setEnabled(rbNumericValue_->isChecked());
    pnlPattern_->setEnabled(rbPattern_->isChecked());
    RestartValidation();
}

void TInsertTagWnd::RestartValidation() {
    validationTimer_->start();
}

void TInsertTagWnd::Validate() {
    // Stops the timer, since Validate may also be called directly. The numeric mode needs no
    // check, so its status is cleared.
    validationTimer_->stop();
    lblStatus_->setText(rbPattern_->isChecked()
                            ? PatternStatus(edtPattern_->text(), chkUseRegularExpressions_->isChecked())
                            : QString());
}

QString TInsertTagWnd::StatusText() const {
    return lblStatus_->text();
}

QString TInsertTagWnd::Value() const {
    // cleanText gives the spin box's number without prefix, suffix or surrounding spaces.
    return rbNumericValue_->isChecked() ? edtNumericValue_->cleanText() : edtPattern_->text();
}

QStringList TInsertTagWnd::SavedPatterns() const {
    QStringList patterns;
    for (int row = 0; row < lstPatterns_->count(); ++row)
        patterns.append(lstPatterns_->item(row)->text());
    return patterns;
}

void TInsertTagWnd::AddPattern() {
    QStringList patterns = SavedPatterns();
    // AddSavedPattern decides, using a copy of the list, whether the pattern is added. When it
    // agrees, the pattern goes in at the top of the list.
    if (AddSavedPattern(patterns, edtPattern_->text())) lstPatterns_->insertItem(0, edtPattern_->text());
}

void TInsertTagWnd::RemoveSelectedPatterns() {
    // selectedItems returns a copy, so the items can be deleted while looping over it, and
    // deleting an item takes it out of the list widget.
    for (QListWidgetItem* item : lstPatterns_->selectedItems())
        delete item;
}

void TInsertTagWnd::accept() {
    // Config's patterns are replaced by the list as it now stands, in its current order, including
    // drags and removals.
    Config().Patterns.clear();
    for (const QString& pattern : SavedPatterns())
        Config().Patterns.push_back(S(pattern));
    try {
        Config().Save();
    } catch (const std::exception&) {
        // The patterns stay for this session; the value itself must still reach the caller.
    }
    const QString value = Value();
    // The dialog's regex choice is copied back to the caller's checkbox before the target gets the
    // value.
    if (regexCheckBox_) regexCheckBox_->setChecked(chkUseRegularExpressions_->isChecked());
    if (targetEdit_)
        targetEdit_->setText(value);
    else if (targetCodeEditor_)
        targetCodeEditor_->setText(value);
    QDialog::accept();
}

void TInsertTagWnd::done(int result) {
    // done runs for OK, Cancel, Escape and closing the window, so the geometry is saved each way.
    TAppGuiHelper::SaveFormGeometry(this);
    QDialog::done(result);
}

void TInsertTagWnd::keyPressEvent(QKeyEvent* event) {
    // F1 without modifiers opens the help of the picker's active page; every other key, Escape
    // included, keeps QDialog's handling.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        const QString keyword = picker_->ActiveHelpKeyword();
        if (!keyword.isEmpty()) TAppGuiHelper::OpenUserGuide(keyword);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qorv
