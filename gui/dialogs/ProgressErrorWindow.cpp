/*
 * Builds the modal list of items in error, with the two counts and the Stop batch and Skip
 * erroneous files buttons. The caller fills it with AddRow and SetCounts before showing it, and
 * each change from hidden to shown first widens it to its rows. Stop clears skip_, emits stopped
 * and accepts; Skip sets skip_ and accepts; any other close rejects and leaves skip_ at its false
 * start.
 */
#include "gui/dialogs/ProgressErrorWindow.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/RunWindowParts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qorv {

TProgressError::TProgressError(QWidget* owner)
    : QDialog(owner), list_(MakeReportList(this, {Tr("lang.txtfilename", "Filename"), Tr("lang.txterror", "Error")})),
      total_(new QLabel(Tr("lang.txttotalfiles", "Total files: "), this)),
      errors_(new QLabel(Tr("lang.txterrorscolon", "Errors:"), this)), stop_(new QPushButton(this)),
      skipButton_(new QPushButton(this)) {
    setObjectName("ProgressError");
    setWindowTitle(Tr("lang.frmprogresserror", "Errors has been found"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(Tr("lang.msg_errorsfound_batch",
                                  "Errors has been found in the files selected for the batch. The following files "
                                  "cannot be renamed. Choose an action below. No files have been renamed yet."),
                               this);
    message->setWordWrap(true);
    layout->addWidget(message);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(total_);
    buttons->addWidget(errors_);
    buttons->addStretch();
    stop_->setText(Tr("lang.btnstopbatch", "Stop batch"));
    // Stop is the default, so Return, once the guard lets it through, picks the choice that
    // renames nothing.
    stop_->setDefault(true);
    skipButton_->setText(Tr("lang.btnskiperroneous", "Skip erroneous files"));
    buttons->addWidget(stop_);
    buttons->addWidget(skipButton_);
    layout->addLayout(buttons);
    resize(600, 360);
    // The keys still down from the run's start (a held Return) must not choose for the user here either.
    new THeldKeyGuard(this);

    connect(stop_, &QPushButton::clicked, this, [this] {
        skip_ = false;
        emit stopped();
        accept();
    });
    connect(skipButton_, &QPushButton::clicked, this, [this] {
        skip_ = true;
        accept();
    });
}

void TProgressError::setVisible(bool visible) {
    // Before the window is placed, so that it is centred at the width it shows with.
    if (visible && !isVisible()) FitToRows();
    QDialog::setVisible(visible);
}

void TProgressError::FitToRows() {
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!display) return;
    // Activating the layout first makes the list's and the dialog's widths current, since the sum
    // below uses both.
    layout()->activate();
    // Starts from both frame edges and one vertical scroll bar, so the widest column is not
    // covered.
    int wanted = 2 * list_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    const QAbstractItemView* view = list_; // the view's own size hint is public only through its base
    for (int column = 0; column < list_->columnCount(); ++column)
        wanted += std::max(view->sizeHintForColumn(column), list_->header()->sectionSizeHint(column));
    wanted += width() - list_->width();
    // Capped at two thirds of the free screen width, and never shrinks: wanting 1500 on a
    // 1920-wide screen gives 1280, while wanting 500 in a 600-wide dialog leaves it at 600.
    const int newWidth = std::min(wanted, display->availableGeometry().width() * 2 / 3);
    if (newWidth > width()) resize(newWidth, height());
}

void TProgressError::AddRow(const QString& path, const QString& error) {
    new QTreeWidgetItem(list_, {path, error});
}

void TProgressError::SetCounts(int total, int errors) {
    // Appends to the label's current text, so 12 and 3 give "Total files: 12" and "Errors:3"; a
    // second call appends again.
    total_->setText(total_->text() + QString::number(total));
    errors_->setText(errors_->text() + QString::number(errors));
}

int TProgressError::RowCount() const {
    return list_->topLevelItemCount();
}

QStringList TProgressError::CountTexts() const {
    return {total_->text(), errors_->text()};
}

} // namespace qorv
