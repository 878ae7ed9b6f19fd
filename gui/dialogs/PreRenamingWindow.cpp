/*
 * Builds the "Start Renaming" check: a wrapped message, a read-only two-column list of caption and
 * value rows, and a bold default Start beside Cancel. Start goes through StartClicked, which tests
 * the facts given at construction and accepts only when they allow the run; Cancel rejects. The
 * saved geometry is restored at construction and saved again in the destructor. A THeldKeyGuard
 * stands between keys held from before and the default button.
 */
#include "gui/dialogs/PreRenamingWindow.h"

#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/RunWindowParts.h"
#include "gui/main/AppGuiHelper.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qorv {

TPreRenaming::TPreRenaming(QWidget* owner, TRows rows, TFacts facts)
    : QDialog(owner), list_(new QTreeWidget(this)), start_(new QPushButton(this)), cancel_(new QPushButton(this)),
      facts_(facts) {
    setObjectName("PreRenaming");
    setWindowTitle(Tr("lang.frmprerenaming", "Start Renaming"));
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(
        Tr("lang.lblprerenaming", "Make sure your renaming settings are correct before hitting the Start button."),
        this);
    message->setWordWrap(true);
    layout->addWidget(message);
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each pair becomes one row, caption in column 0 and value in column 1; Rows reads them back
    // in this order.
    for (const auto& [caption, value] : rows)
        new QTreeWidgetItem(list_, {caption, value});
    list_->resizeColumnToContents(0);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    start_->setText(Tr("lang.btnstart", "Start"));
    QFont bold = start_->font();
    bold.setBold(true);
    start_->setFont(bold);
    start_->setDefault(true);
    cancel_->setText(Tr("lang.btncancel", "Cancel"));
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    resize(420, 320);
    TAppGuiHelper::RestoreFormGeometry(this);
    // The guard's parent is the dialog, so it lives and goes with it.
    new THeldKeyGuard(this);

    connect(start_, &QPushButton::clicked, this, &TPreRenaming::StartClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

TPreRenaming::~TPreRenaming() {
    TAppGuiHelper::SaveFormGeometry(this);
}

TPreRenaming::TRows TPreRenaming::Rows() const {
    TRows rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        rows.emplace_back(list_->topLevelItem(i)->text(0), list_->topLevelItem(i)->text(1));
    return rows;
}

// The checks run in this order, and the first two only report and return, leaving the summary
// open: with ItemCount 0 the empty list is reported even when RenameWithoutMethods is also set.
void TPreRenaming::StartClicked() {
    if (facts_.ItemCount == 0) {
        Prompter().Message(TMessageKind::Error, Tr("lang.msg_nofilesinlist", "No files in the list"),
                           TMessageButtons::Ok);
        return;
    }
    if (facts_.RenameWithoutMethods) {
        Prompter().Message(TMessageKind::Error, Tr("lang.msg_nomethods", "No renaming methods"), TMessageButtons::Ok);
        return;
    }
    // Errors only warn: with CheckedErrors 2, OK goes on to accept, while Cancel keeps the summary
    // open.
    if (facts_.CheckedErrors > 0 &&
        Prompter().Message(TMessageKind::Error,
                           Tr("lang.msg_errorsfound_continue",
                              "Errors found\n\nPossible errors has been found that makes it impossible to rename "
                              "the added files.\n\nContinue renaming?"),
                           TMessageButtons::OkCancel, Tr("lang.txterror", "Error")) != TAnswer::Ok)
        return;
    accept();
}

} // namespace qorv
