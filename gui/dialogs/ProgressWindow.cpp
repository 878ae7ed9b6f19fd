#include "gui/dialogs/ProgressWindow.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/RunWindowParts.h"
#include "gui/main/AppGuiHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qorv {

namespace {

QString ErrorStyle() {
    return TAppGuiHelper::TextColorStyle(ThemeColors().Error);
}

QStringList RowTexts(const QTreeWidgetItem& row) {
    QStringList texts;
    for (int column = 0; column < row.columnCount(); ++column)
        texts << row.text(column);
    return texts;
}

} // namespace

QString StoppedRunText(int done, int total) {
    if (done == 0) return Tr("lang.txtstoppedbeforefirst", "Stopped before the first item: nothing was changed");
    return Tr("lang.txtstoppedafter", "Stopped after %1 of %2 items").arg(done).arg(total);
}

TProgress::TProgress(QWidget* owner)
    : QDialog(owner), views_(new QStackedWidget(this)), pleaseWait_(new QLabel(this)), totalValue_(new QLabel(this)),
      errorsLabel_(new QLabel(this)), errorsValue_(new QLabel("0", this)), bar_(new QProgressBar(this)),
      seeErrors_(new QPushButton(this)), stop_(new QPushButton(this)),
      errorList_(MakeReportList(this, {Tr("lang.txtfilename", "Filename"), Tr("lang.txterrorcode", "ErrorCode"),
                                       Tr("lang.txterrordesc", "Error Desc")})),
      bottom_(new QWidget(this)), addFiles_(new QComboBox(this)), neverAsk_(new QCheckBox(this)),
      ok_(new QPushButton(this)) {
    setObjectName("Progress");
    setWindowTitle(Tr("lang.frmprogress", "Progress"));
    setMinimumSize(450, 250);
    setSizeGripEnabled(true);
    setCursor(Qt::WaitCursor);

    auto* progress = new QWidget(views_);
    auto* progressLayout = new QVBoxLayout(progress);
    pleaseWait_->setText(Tr("lang.lblpleasewait", "Please wait while performing batch..."));
    progressLayout->addWidget(pleaseWait_);
    auto* counts = new QGridLayout;
    counts->addWidget(new QLabel(Tr("lang.lbltotalfiles", "Total amount of files: "), progress), 0, 0);
    counts->addWidget(totalValue_, 0, 1, Qt::AlignRight);
    errorsLabel_->setText(Tr("lang.lblerrorsfound", "Errors found:"));
    counts->addWidget(errorsLabel_, 1, 0);
    counts->addWidget(errorsValue_, 1, 1, Qt::AlignRight);
    counts->setColumnStretch(2, 1);
    progressLayout->addLayout(counts);
    progressLayout->addWidget(bar_);
    auto* progressButtons = new QHBoxLayout;
    seeErrors_->setText(Tr("lang.btnseeerrors", "See Errors"));
    seeErrors_->hide();
    stop_->setText(Tr("lang.btnstopbatch", "Stop batch"));
    // Return must never stop a run: the button is no default and never takes the focus, so only a click
    // (or Escape, see reject) stops.
    stop_->setAutoDefault(false);
    stop_->setFocusPolicy(Qt::NoFocus);
    seeErrors_->setAutoDefault(false);
    progressButtons->addWidget(seeErrors_);
    progressButtons->addStretch();
    progressButtons->addWidget(stop_);
    progressLayout->addLayout(progressButtons);
    progressLayout->addStretch();
    views_->addWidget(progress);

    auto* errors = new QWidget(views_);
    auto* errorsLayout = new QVBoxLayout(errors);
    errorsLayout->setContentsMargins(0, 0, 0, 0);
    errorList_->headerItem()->setTextAlignment(1, Qt::AlignRight);
    errorsLayout->addWidget(errorList_);
    auto* statusLine = new QHBoxLayout;
    const QString panels[] = {Tr("lang.txttotalfiles", "Total files: "), Tr("lang.txtsuccessfull", "Successfull:"),
                              Tr("lang.txterrorscolon", "Errors:")};
    for (int i = 0; i < 3; ++i) {
        countTexts_[i] = new QLabel(panels[i], errors);
        statusLine->addWidget(countTexts_[i], 1);
    }
    errorsLayout->addLayout(statusLine);
    views_->addWidget(errors);

    auto* bottomLayout = new QHBoxLayout(bottom_);
    bottomLayout->addWidget(new QLabel(Tr("lang.lbladdfiles", "Add files:"), bottom_));
    addFiles_->addItems({Tr("lang.txtnone", "None"), Tr("lang.txtallitems", "All items"),
                         Tr("lang.txtitemswitherrors", "Items with errors"),
                         Tr("lang.txtitemswithouterrors", "Items without errors"),
                         Tr("lang.txtunchangeditems", "Unchanged items")});
    if (Config().AddFilesAfterBatch >= AddAll && Config().AddFilesAfterBatch <= AddUnchanged)
        addFiles_->setCurrentIndex(Config().AddFilesAfterBatch);
    bottomLayout->addWidget(addFiles_);
    neverAsk_->setText(Tr("lang.chkneveraskagain", "Never ask again"));
    bottomLayout->addWidget(neverAsk_);
    bottomLayout->addStretch();
    ok_->setText(Tr("lang.btnok", "OK"));
    // OK becomes the default with the summary: a hidden default (or auto-default) button still takes the
    // Return typed during the run when it holds the window's focus, which closed the window mid-run.
    ok_->setAutoDefault(false);
    ok_->setFocusPolicy(Qt::NoFocus);
    bottomLayout->addWidget(ok_);
    bottom_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(views_, 1);
    layout->addWidget(bottom_);
    resize(450, 250);

    // The main window takes no input until this window closes: it is the one window of the program that a
    // key or a click reaches while the run pumps events, so nothing can start beside the run (an "Add files"
    // dialog opened from the main window stalled the run in its event loop).
    setWindowModality(Qt::ApplicationModal);
    keys_ = new THeldKeyGuard(this);
    keys_->SetEscapeOnly(true);

    connect(stop_, &QPushButton::clicked, this, &TProgress::stopRequested);
    connect(seeErrors_, &QPushButton::clicked, this, &TProgress::ShowErrors);
    connect(ok_, &QPushButton::clicked, this, &TProgress::OkClicked);
}

void TProgress::SetTotal(int count) {
    bar_->setRange(0, count);
    bar_->setValue(0);
    totalValue_->setText(QString::number(count));
    // The error rows of a long run are painted once, at its end.
    errorList_->setUpdatesEnabled(false);
}

void TProgress::Step() {
    bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
    emit stepped(bar_->value());
}

void TProgress::Finish() {
    finished_ = true;
    keys_->SetEscapeOnly(false);
    errorList_->setUpdatesEnabled(true);
    // A stopped run's bar stays where the run stopped.
    if (!stopped_) bar_->setValue(bar_->maximum());
    stop_->hide();
}

void TProgress::SetStopped(int done, int total) {
    stopped_ = true;
    pleaseWait_->setText(StoppedRunText(done, total));
    pleaseWait_->setStyleSheet(ErrorStyle());
}

QString TProgress::StateText() const {
    return pleaseWait_->text();
}

void TProgress::CatchUp() {
    QCoreApplication::processEvents();
    // The guard lets a key act a moment after its release; the timer that ends that moment wakes the loop.
    while (keys_->Settling())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TProgress::AddErrorRow(const QString& path, int code, const QString& text) {
    auto* row = new QTreeWidgetItem(errorList_, {path, QString::number(code), text});
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    errorsValue_->setText(QString::number(errorList_->topLevelItemCount()));
}

void TProgress::ShowSummary() {
    summary_ = true;
    unsetCursor();
    bottom_->show();
    ok_->setFocusPolicy(Qt::StrongFocus);
    ok_->setDefault(true);
    ok_->setFocus();
    pleaseWait_->setVisible(stopped_);
    stop_->hide();
    // A run stopped before its first item, or one without a failure, has no error to list.
    seeErrors_->setVisible(errorList_->topLevelItemCount() > 0);
    const int counts[] = {static_cast<int>(AllItems.size()), static_cast<int>(Successful.size()),
                          static_cast<int>(Failed.size())};
    for (int i = 0; i < 3; ++i)
        countTexts_[i]->setText(countTexts_[i]->text() + ' ' + QString::number(counts[i]));

    const int chosen = addFiles_->currentIndex();
    const QStringList* lists[] = {&AllItems, &Failed, &Successful, &Unchanged};
    for (int i = 0; i < 4; ++i) {
        const QString text = addFiles_->itemText(i + 1);
        addFiles_->setItemText(i + 1, QStringLiteral("%1 (%2)").arg(text).arg(lists[i]->size()));
    }
    addFiles_->setCurrentIndex(chosen >= AddNone && chosen <= AddUnchanged ? chosen : AddNone);

    errorsValue_->setText(QString::number(Failed.size()));
    if (!Failed.isEmpty()) {
        errorsLabel_->setStyleSheet(ErrorStyle());
        errorsValue_->setStyleSheet(ErrorStyle());
    }
    // A stopped run's window stays, so that the stop is seen with its counts.
    if (Failed.isEmpty() && !stopped_ && Config().AddFilesAfterBatch != 100) OkClicked();
}

void TProgress::ShowErrors() {
    views_->setCurrentIndex(1);
    resize(TAppGuiHelper::ScaleForDpi(600, 96), TAppGuiHelper::ScaleForDpi(400, 96));
}

int TProgress::Position() const {
    return bar_->value();
}

int TProgress::Maximum() const {
    return bar_->maximum();
}

bool TProgress::ErrorsShown() const {
    return views_->currentIndex() == 1;
}

QList<QStringList> TProgress::ErrorRows() const {
    QList<QStringList> rows;
    for (int i = 0; i < errorList_->topLevelItemCount(); ++i)
        rows << RowTexts(*errorList_->topLevelItem(i));
    return rows;
}

QStringList TProgress::CountTexts() const {
    return {countTexts_[0]->text(), countTexts_[1]->text(), countTexts_[2]->text()};
}

const QStringList* TProgress::ChosenList() const {
    switch (addFiles_->currentIndex()) {
    case AddAll:
        return &AllItems;
    case AddFailed:
        return &Failed;
    case AddSuccessful:
        return &Successful;
    case AddUnchanged:
        return &Unchanged;
    default:
        return nullptr;
    }
}

void TProgress::OkClicked() {
    if (neverAsk_->isChecked()) {
        Config().AddFilesAfterBatch = addFiles_->currentIndex();
        Config().Save();
    }
    accept();
}

// Every way of closing ends here (OK, the close box, Escape, the hooks), so the add-files choice applies to all.
void TProgress::done(int result) {
    if (closing_) return;
    closing_ = true;
    if (const QStringList* list = ChosenList(); list && !list->isEmpty()) emit addItemsRequested(*list);
    QDialog::done(result);
    closing_ = false;
    emit windowClosed();
}

void TProgress::reject() {
    if (!finished_) {
        emit stopRequested();
        return;
    }
    QDialog::reject();
}

} // namespace qorv
