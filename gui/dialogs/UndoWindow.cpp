#include "gui/dialogs/UndoWindow.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/ActionRowColors.h"
#include "gui/main/AppGuiHelper.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>

namespace qorv {

namespace {

constexpr const char* kUndoWindowFormName = "UndoBatchForm";
constexpr int kJobGlyph = 59;
// Rows given their items at one turn of the event loop: a few milliseconds' work.
constexpr std::size_t kRowsAtOnce = 1000;
// Whether the row is drawn as a good one, kept on the item so that its colours are set again only when that changes.
constexpr int kGoodRowRole = Qt::UserRole + 1;
enum TEntryColumn { OriginalItem, RenamedItem, Status, OriginalFolder, RenamedFolder, EntryColumnCount };

// The hourglass for the length of one undo, whatever way it ends.
class TWaitCursor {
public:
    explicit TWaitCursor(QWidget* window) : window_(window) { window_->setCursor(Qt::WaitCursor); }
    ~TWaitCursor() { window_->unsetCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    QWidget* window_;
};

// A row's item made in one go, before it joins a list: a long job makes 100 000 of them. Coloured as
// ColorActionRow colours a row.
QTreeWidgetItem* NewRowItem(const TUndoRow& row, bool good, const QBrush& goodBrush, const QBrush& errorBrush) {
    auto* item = new QTreeWidgetItem(
        QStringList{row.OriginalItem, row.RenamedItem, row.Status, row.OriginalFolder, row.RenamedFolder});
    item->setToolTip(Status, row.Status);
    item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
    if (good) {
        item->setForeground(Status, goodBrush);
    } else {
        for (int column = 0; column < EntryColumnCount; ++column)
            item->setForeground(column, errorBrush);
    }
    item->setData(0, kGoodRowRole, good);
    return item;
}

} // namespace

struct TUndoBatchForm::TJobRead {
    TUndoJobRows Rows;
    std::string Error; // why the job could not be read; empty when it was
};

TUndoBatchForm::TUndoBatchForm(QWidget* owner)
    : QDialog(owner), problems_(new QLabel(this)), jobs_(new QTreeWidget(this)), entryPages_(new QStackedWidget(this)),
      selectLabel_(new QLabel(Tr("lang.lblselectundojob", "Select an undo job in the list to the left"), this)),
      entries_(new QTreeWidget(this)), splitter_(new QSplitter(Qt::Horizontal, this)), filling_(new QTimer(this)),
      undoButton_(new QPushButton(Tr("lang.btnundolist", "Undo this list"), this)),
      closeButton_(new QPushButton(Tr("lang.btnclose", "Close"), this)), jobsMenu_(new QMenu(this)),
      deleteJob_(jobsMenu_->addAction(Tr("lang.mnideleteundojob", "Delete..."))), entriesMenu_(new QMenu(this)),
      checkAll_(entriesMenu_->addAction(Tr("lang.checkall", "Check all"))),
      uncheckAll_(entriesMenu_->addAction(Tr("lang.uncheckall", "Uncheck all"))),
      uncheckErroneous_(entriesMenu_->addAction(Tr("lang.mniuncheckerroneousitems", "Uncheck &erroneous items"))) {
    setObjectName(kUndoWindowFormName);
    setWindowTitle(Tr("lang.frmundobatch", "Undo"));
    setProperty(TAppGuiHelper::kHelpKeywordProperty, QStringLiteral("undobatch"));
    resize(860, 480);

    auto* description = new QLabel(
        Tr("lang.lblundodescription1", "Choose a batch from within the last 30 days to the left and click the button") +
            " \"" + undoButton_->text() + "\" " + Tr("lang.lblundodescription2", "to rollback the batch job."),
        this);
    description->setWordWrap(true);
    // A job that could not be listed as usual (a journal left on a full disk) must not look like no job at all.
    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText);
    problems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problems_->setStyleSheet(TAppGuiHelper::TextColorStyle(ThemeColors().Error));
    problems_->setVisible(false);

    jobs_->setHeaderHidden(true);
    jobs_->setColumnCount(1);
    jobs_->setRootIsDecorated(false);
    jobs_->setSelectionBehavior(QAbstractItemView::SelectRows);
    jobs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    jobs_->setContextMenuPolicy(Qt::CustomContextMenu);

    entries_->setColumnCount(EntryColumnCount);
    entries_->setHeaderLabels({Tr("lang.coloriginalitem", "Original Item"),
                               Tr("lang.colrenamedfilename", "Renamed Filename"), Tr("lang.colerror", "Error"),
                               Tr("lang.coloriginalfolder", "Original Folder"),
                               Tr("lang.colrenamedfolder", "Renamed Folder")});
    entries_->setRootIsDecorated(false);
    entries_->setSelectionBehavior(QAbstractItemView::SelectRows);
    entries_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    entries_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    entries_->setUniformRowHeights(true);
    entries_->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int column = 0; column < EntryColumnCount; ++column)
        entries_->header()->resizeSection(column, column == Status ? 160 : 140);

    selectLabel_->setAlignment(Qt::AlignCenter);
    entryPages_->addWidget(selectLabel_);
    entryPages_->addWidget(entries_);

    splitter_->addWidget(jobs_);
    splitter_->addWidget(entryPages_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({180, 680});
    splitter_->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(undoButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addWidget(problems_);
    layout->addWidget(splitter_, 1);
    layout->addLayout(buttons);

    filling_->setSingleShot(true);
    filling_->setInterval(0);
    connect(filling_, &QTimer::timeout, this, &TUndoBatchForm::FillMoreEntries);
    connect(jobs_, &QTreeWidget::itemSelectionChanged, this, &TUndoBatchForm::JobSelectionChanged);
    connect(jobs_, &QWidget::customContextMenuRequested, this, &TUndoBatchForm::ShowJobsMenu);
    connect(entries_, &QWidget::customContextMenuRequested, this, &TUndoBatchForm::ShowEntriesMenu);
    connect(deleteJob_, &QAction::triggered, this, &TUndoBatchForm::DeleteSelectedJob);
    connect(checkAll_, &QAction::triggered, this, &TUndoBatchForm::CheckAll);
    connect(uncheckAll_, &QAction::triggered, this, &TUndoBatchForm::UncheckAll);
    connect(uncheckErroneous_, &QAction::triggered, this, &TUndoBatchForm::UncheckErroneous);
    connect(undoButton_, &QPushButton::clicked, this, &TUndoBatchForm::UndoSelectedJob);
    connect(closeButton_, &QPushButton::clicked, this, &TUndoBatchForm::reject);

    keepsWidth_ = TAppGuiHelper::RestoreFormGeometry(this, kUndoWindowFormName);
    RefreshJobs();
}

TUndoBatchForm::~TUndoBatchForm() {
    // A read still going posts its rows to this window: it must be over before the window goes.
    for (auto& [generation, reader] : readers_) {
        try {
            reader.Wait();
        } catch (const std::exception&) {
            // Its rows are dropped with the window.
        }
    }
    TAppGuiHelper::SaveFormGeometry(this, kUndoWindowFormName);
    Config().UndoColumnsWidth = S(TAppGuiHelper::SaveColumnWidths(entries_->header()));
    try {
        Config().Save();
    } catch (const std::exception&) {
        // Only the window's look for next time is lost.
    }
}

void TUndoBatchForm::Show(QWidget* owner, bool selectNewest) {
    TUndoBatchForm form(owner);
    // Jobs are listed newest first.
    if (selectNewest) form.SelectJob(0);
    form.exec();
}

void TUndoBatchForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Saved widths wider than the list are refused, so they wait until the list has its real size; the stack
    // sizes only the page it shows, and the entries are not that page yet.
    if (!columnsLoaded_) {
        columnsLoaded_ = true;
        entries_->resize(entryPages_->size());
        TAppGuiHelper::LoadColumnWidths(entries_->header(), Q(Config().UndoColumnsWidth));
    }
    if (fitPending_) FitToColumns();
    TAppGuiHelper::AdjustFormButtons(this);
}

void TUndoBatchForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TUndoBatchForm::EntriesShown() const {
    return entryPages_->currentWidget() == entries_;
}

void TUndoBatchForm::ResetEntryView() {
    entryPages_->setCurrentWidget(selectLabel_);
    undoButton_->setEnabled(false);
    // A job still being read or shown is no longer wanted.
    ++readGeneration_;
    filling_->stop();
    entries_->unsetCursor();
}

void TUndoBatchForm::RefreshJobs() {
    ResetEntryView();
    const QSignalBlocker blocker(jobs_);
    jobs_->clear();
    ClearEntries();
    jobList_.Load();
    QStringList problems;
    for (const std::string& problem : jobList_.Problems())
        problems << Q(problem);
    problems_->setText(problems.join('\n'));
    problems_->setVisible(!problems.isEmpty());
    const QIcon icon = TAppGuiHelper::Glyph(kJobGlyph, jobs_);
    for (const auto& job : jobList_.Items()) {
        auto* row = new QTreeWidgetItem(jobs_, {UndoJobCaption(*job)});
        row->setIcon(0, icon);
        if (!job->Problem.empty()) row->setToolTip(0, Q(job->Problem));
    }
}

void TUndoBatchForm::JobSelectionChanged() {
    const QList<QTreeWidgetItem*> selected = jobs_->selectedItems();
    if (selected.isEmpty()) return;
    SelectJob(jobs_->indexOfTopLevelItem(selected.first()));
}

void TUndoBatchForm::SelectJob(int index) {
    if (index < 0 || index >= jobList_.Count()) {
        ResetEntryView();
        return;
    }
    if (QTreeWidgetItem* row = jobs_->topLevelItem(index); row && !row->isSelected()) {
        // Selecting the row comes back here through the selection signal.
        jobs_->setCurrentItem(row);
        return;
    }
    entryPages_->setCurrentWidget(entries_);
    undoButton_->setEnabled(true);
    // The rows of the job shown before go at once.
    ClearEntries();
    ReadJob(jobList_.GetItem(index).FileName);
}

void TUndoBatchForm::ReadJob(const std::string& fileName) {
    const int generation = ++readGeneration_;
    auto read = std::make_shared<TJobRead>();
    const auto readJob = [read, fileName] {
        try {
            read->Rows.Load(fileName);
        } catch (const std::exception& error) {
            read->Error = error.what();
        }
    };
    entries_->setCursor(Qt::BusyCursor);
    try {
        readers_.emplace(generation, RunInBackground([this, readJob, read, generation] {
                             readJob();
                             QMetaObject::invokeMethod(
                                 this, [this, read, generation] { ShowJobRead(generation, read); },
                                 Qt::QueuedConnection);
                         }));
    } catch (const std::system_error&) {
        // No thread to spare: read here.
        readJob();
        ShowJobRead(generation, read);
    }
}

void TUndoBatchForm::ShowJobRead(int generation, const std::shared_ptr<TJobRead>& read) {
    if (const auto reader = readers_.find(generation); reader != readers_.end()) {
        // Finished but for returning from its task.
        reader->second.Wait();
        readers_.erase(reader);
    }
    if (generation != readGeneration_) return;
    entries_->unsetCursor();
    if (!read->Error.empty()) {
        ShowError(Q(read->Error));
        return;
    }
    rows_ = std::move(read->Rows);
    FillEntries();
}

void TUndoBatchForm::WaitForEntries() {
    if (readers_.empty()) {
        FinishFilling();
        return;
    }
    // Also the reads of jobs chosen before: each posts its rows, which are dropped, and all are over here.
    for (auto& [generation, reader] : readers_) {
        try {
            reader.Wait();
        } catch (const std::exception&) {
            // A read keeps its own error for the window to show.
        }
    }
    // Their rows were posted to this window: they are taken now rather than when the event loop comes to them.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    FinishFilling();
}

void TUndoBatchForm::ClearEntries() {
    filling_->stop();
    filled_ = 0;
    rows_.Clear();
    entries_->clear();
}

void TUndoBatchForm::FillEntries() {
    filling_->stop();
    filled_ = 0;
    entries_->clear();
    const std::uint8_t mode = rows_.List().BatchMode;
    entries_->headerItem()->setText(RenamedItem, UndoItemCaption(mode));
    entries_->headerItem()->setText(RenamedFolder, UndoItemPathCaption(mode));
    FillMoreEntries();
    // Before the window is shown the pages have no size to compare with.
    if (isVisible())
        FitToColumns();
    else
        fitPending_ = true;
}

void TUndoBatchForm::FillMoreEntries() {
    const auto& rows = rows_.Rows();
    const std::size_t end = std::min(rows.size(), filled_ + kRowsAtOnce);
    // Made whole before they join the list, which then hears of them once rather than of every text of every row.
    const QString ok = UndoOkText(), reverted = UndoRevertedText();
    const QBrush goodBrush(TAppGuiHelper::Color(ThemeColors().Good));
    const QBrush errorBrush(TAppGuiHelper::Color(ThemeColors().Error));
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(end - filled_));
    for (std::size_t i = filled_; i < end; ++i)
        items << NewRowItem(rows[i], rows[i].Status == ok || rows[i].Status == reverted, goodBrush, errorBrush);
    entries_->addTopLevelItems(items);
    filled_ = end;
    if (filled_ < rows.size()) filling_->start();
}

void TUndoBatchForm::FinishFilling() {
    while (filling_->isActive()) {
        filling_->stop();
        FillMoreEntries();
    }
}

void TUndoBatchForm::FitToColumns() {
    fitPending_ = false;
    const QRect screenArea = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    QHeaderView* header = entries_->header();
    // A column grows to its texts but never past a third of the screen (a deep folder would take it all), and
    // never shrinks below what the user gave it while there is room for it.
    const int widest = screenArea.width() / 3;
    const QAbstractItemView* view = entries_;
    for (int column = 0; column < EntryColumnCount; ++column) {
        const int width = entries_->columnWidth(column);
        const int wanted = std::min(widest, std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column)));
        if (wanted > width) entries_->setColumnWidth(column, wanted);
    }
    // The list's width inside its frame and beside its scroll bar, as the page it stands on will give it.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, entries_);
    const int inner = entryPages_->width() - 2 * entries_->frameWidth();
    const bool barShown = entries_->verticalScrollBar()->isVisible();
    // The last column stretches to the list's edge: a header no longer than the list is one whose columns are
    // whole. Measured against the room a scroll bar would leave, such a header came out a scroll bar short at
    // every fit, and the window grew by that much each time a job was chosen.
    if (header->length() <= inner - (barShown ? extent : 0)) return;
    // Room is kept for a scroll bar that more rows will bring.
    int room = inner - extent;
    // A window of the design's size widens once. One the user sized (a size saved at the last close) or that
    // widened already keeps its width: the saved column widths of a job with long paths took it back to the
    // screen's width at every job chosen, in every later session too.
    if (!keepsWidth_) {
        keepsWidth_ = true;
        const int frameExtra = frameGeometry().width() - width();
        const int newWidth = std::min(width() + header->length() - room, screenArea.width() - frameExtra);
        if (newWidth > width()) {
            // The width gained is the entries' alone: the splitter would also give some of it to a job list
            // narrowed before, and the next fit would find the entries short again.
            const int jobsWidth = jobs_->width();
            room += newWidth - width();
            resize(newWidth, height());
            splitter_->setSizes({jobsWidth, splitter_->width() - splitter_->handleWidth() - jobsWidth});
            // Still whole on the screen after growing.
            QRect frame = frameGeometry();
            frame.setWidth(newWidth + frameExtra);
            if (frame.right() > screenArea.right()) frame.moveRight(screenArea.right());
            if (frame.left() < screenArea.left()) frame.moveLeft(screenArea.left());
            move(frame.topLeft());
        }
    }
    // Columns still wider than the list give up room in proportion to their widths.
    const int length = header->length();
    if (length <= room || room <= 0) return;
    for (int column = 0; column < EntryColumnCount; ++column) {
        const int width = entries_->columnWidth(column);
        entries_->setColumnWidth(column, std::max(header->minimumSectionSize(),
                                                  static_cast<int>(static_cast<qint64>(width) * room / length)));
    }
}

void TUndoBatchForm::ReadChecks() {
    auto& rows = rows_.Rows();
    for (int i = 0; i < entries_->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i)
        rows[static_cast<std::size_t>(i)].Checked = entries_->topLevelItem(i)->checkState(0) == Qt::Checked;
}

void TUndoBatchForm::ShowRows() {
    const auto& rows = rows_.Rows();
    const QString ok = UndoOkText(), reverted = UndoRevertedText();
    for (int i = 0; i < entries_->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
        const TUndoRow& row = rows[static_cast<std::size_t>(i)];
        ShowRow(entries_->topLevelItem(i), row, row.Status == ok || row.Status == reverted);
    }
}

void TUndoBatchForm::ShowRow(QTreeWidgetItem* item, const TUndoRow& row, bool good) {
    const auto setText = [item](int column, const QString& text) {
        if (item->text(column) != text) item->setText(column, text);
    };
    setText(OriginalItem, row.OriginalItem);
    setText(RenamedItem, row.RenamedItem);
    setText(Status, row.Status);
    setText(OriginalFolder, row.OriginalFolder);
    setText(RenamedFolder, row.RenamedFolder);
    if (item->toolTip(Status) != row.Status) item->setToolTip(Status, row.Status);
    const Qt::CheckState check = row.Checked ? Qt::Checked : Qt::Unchecked;
    if (item->data(0, Qt::CheckStateRole).isNull() || item->checkState(0) != check) item->setCheckState(0, check);
    if (const QVariant shown = item->data(0, kGoodRowRole); shown.isNull() || shown.toBool() != good) {
        ColorActionRow(item, good, Status);
        item->setData(0, kGoodRowRole, good);
    }
}

void TUndoBatchForm::UndoSelectedJob() {
    WaitForEntries();
    // A job without entries (a run in which nothing succeeded) is still a job: undoing it removes it.
    if (rows_.List().FileName.empty()) {
        ShowError(Tr("lang.msg_error_noundolistselected", "No undo list has been selected."));
        return;
    }
    TUndoJobRows::TRevertOutcome outcome;
    {
        const TWaitCursor wait(this);
        ReadChecks();
        try {
            outcome = rows_.RevertChecked();
        } catch (const std::exception& error) {
            ShowRows();
            ShowError(Q(error.what()));
            return;
        }
        ShowRows();
    }
    if (outcome.Failed > 0) {
        // The reasons are read whole: the column grows to them, never shrinks.
        const int width = entries_->columnWidth(Status);
        entries_->resizeColumnToContents(Status);
        if (entries_->columnWidth(Status) < width) entries_->setColumnWidth(Status, width);
        ShowInformation(Tr("lang.msg_info_undoendedwitherrors", "Undo batch has ended with %d errors.")
                            .replace(QLatin1String("%d"), QString::number(outcome.Failed)));
        return;
    }
    ShowInformation(Tr("lang.msg_info_undosuccess", "The batch has been successfully reverted."));
    RefreshJobs();
}

void TUndoBatchForm::CheckAll() {
    ReadChecks();
    rows_.SetAllChecked(true);
    ShowRows();
}

void TUndoBatchForm::UncheckAll() {
    ReadChecks();
    rows_.SetAllChecked(false);
    ShowRows();
}

void TUndoBatchForm::UncheckErroneous() {
    ReadChecks();
    rows_.UncheckErroneous();
    ShowRows();
}

void TUndoBatchForm::DeleteSelectedJob() {
    const QList<QTreeWidgetItem*> selected = jobs_->selectedItems();
    if (selected.isEmpty()) return;
    const int index = jobs_->indexOfTopLevelItem(selected.first());
    if (index < 0 || index >= jobList_.Count()) return;
    if (std::remove(jobList_.GetItem(index).FileName.c_str()) == 0) RefreshJobs();
}

void TUndoBatchForm::ShowJobsMenu(const QPoint& at) {
    deleteJob_->setEnabled(!jobs_->selectedItems().isEmpty());
    jobsMenu_->popup(jobs_->viewport()->mapToGlobal(at));
}

void TUndoBatchForm::ShowEntriesMenu(const QPoint& at) {
    const bool rows = entries_->topLevelItemCount() > 0;
    checkAll_->setEnabled(rows);
    uncheckAll_->setEnabled(rows);
    entriesMenu_->popup(entries_->viewport()->mapToGlobal(at));
}

} // namespace qorv
