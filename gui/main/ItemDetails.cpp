/*
 * Builds the item details panel: labels for the item's name, folder and type beside a picture of
 * its file kind, a group chooser and a filter above a two-column metadata table, a message panel
 * for groups without rows, an ExifTool bar, a read-only tag line with a copy button, and the
 * table's context menu. The panel keeps only the item's id and asks the resolver for the item each
 * time, so an item that is gone reads as none. SetItem leads to ShowItem, which fills the groups
 * and calls ShowGroup; ShowGroup rebuilds the unfiltered rows and FilterRows puts the matching
 * ones into the table and picks its first cell, which fills the tag line. Values are written
 * through the replaceable writer, and files, folders and the web site are opened through the
 * replaceable opener.
 */
#include "gui/main/ItemDetails.h"

#include "core/ExifToolUtil.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/main/AppGuiHelper.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace qorv {

namespace {

// Side in pixels of the picture label and of the pixmap drawn into it.
constexpr int kPictureSize = 40;
// Row height at 96 dpi, scaled by the helper to the screen's dpi for the table's rows.
constexpr int kRowHeight = 21;
// Opened through the opener when the ExifTool link label is clicked, whether or not an item is
// shown.
constexpr const char* kExifToolSite = "https://exiftool.org/";

// font() hands back a copy, so the underline only shows once the changed font is set back on the
// label.
void SetUnderlined(QLabel* label, bool on) {
    QFont font = label->font();
    font.setUnderline(on);
    label->setFont(font);
}

// The icon the desktop shows for files of this kind.
QIcon FileKindIcon(const TRenInfo& item) {
    // Folders get the theme's folder icon without asking the MIME database.
    if (!item.IsFile) return QIcon::fromTheme("folder");
    // MatchExtension judges the type by the name alone, so the file itself is never opened or read
    // here.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(Q(item.FullPath), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    // Falls back from the type's own icon to its generic one and then to the plain text icon; if
    // the theme has none of these the icon stays null and the picture shows nothing.
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName(), QIcon::fromTheme("text-x-generic"));
    return icon;
}

} // namespace

// Defaults: each write goes through a fresh TExifToolUtil and each URL to the desktop; both can be
// replaced before use.
TfrmItemDetails::TfrmItemDetails(QWidget* parent) : QWidget(parent) {
    setObjectName("FileInfoPanel");
    writer_ = [](const std::string& path, const std::string& field, const std::string& value) {
        return TExifToolUtil().WriteField(path, field, value);
    };
    opener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* facts = new QWidget(this);
    facts->setObjectName("pnlFileInfoDetails");
    auto* factsLayout = new QHBoxLayout(facts);
    factsLayout->setContentsMargins(0, 0, 0, 0);
    auto* factLines = new QVBoxLayout;
    factLines->setSpacing(2);
    fileName_ = new QLabel(facts);
    fileName_->setObjectName("FileInfoFilename");
    directory_ = new QLabel(facts);
    directory_->setObjectName("FileInfoDirectory");
    fileType_ = new QLabel(facts);
    fileType_->setObjectName("FileInfoFiletype");
    // The three fact labels wrap long paths and report their mouse releases to eventFilter, which
    // turns a left click into opening the file or its folder.
    for (QLabel* label : {fileName_, directory_, fileType_}) {
        label->setWordWrap(true);
        label->installEventFilter(this);
        factLines->addWidget(label);
    }
    factsLayout->addLayout(factLines, 1);
    picture_ = new QLabel(facts);
    picture_->setObjectName("Image2");
    picture_->setFixedSize(kPictureSize, kPictureSize);
    factsLayout->addWidget(picture_, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(facts);

    metadataBlock_ = new QWidget(this);
    metadataBlock_->setObjectName("pnlFileInfoMetdata");
    auto* metadata = new QVBoxLayout(metadataBlock_);
    metadata->setContentsMargins(0, 0, 0, 0);
    auto* choices = new QGridLayout;
    auto* groupLabel = new QLabel(Tr("lang.lblgroup", "Group:"), metadataBlock_);
    groupLabel->setObjectName("lblGroup");
    group_ = new QComboBox(metadataBlock_);
    group_->setObjectName("cbGroup");
    auto* filterLabel = new QLabel(Tr("lang.lblfilter", "Filter:"), metadataBlock_);
    filterLabel->setObjectName("lblFilter");
    filter_ = new QLineEdit(metadataBlock_);
    filter_->setObjectName("edtFilter");
    filter_->setClearButtonEnabled(true);
    choices->addWidget(groupLabel, 0, 0);
    choices->addWidget(group_, 0, 1);
    choices->addWidget(filterLabel, 1, 0);
    choices->addWidget(filter_, 1, 1);
    choices->setColumnStretch(1, 1);
    metadata->addLayout(choices);

    // Starts with no rows and two columns, tag name and value.
    table_ = new QTableWidget(0, 2, metadataBlock_);
    table_->setObjectName("lstMetadata");
    table_->setHorizontalHeaderLabels({Tr("lang.txttag", "Tag"), Tr("lang.txtvalue", "Value")});
    table_->verticalHeader()->hide();
    // Sized for 96 dpi and scaled by the helper to the screen, like the first column's width
    // below.
    table_->verticalHeader()->setDefaultSectionSize(TAppGuiHelper::ScaleForDpi(kRowHeight, 96));
    table_->setColumnWidth(0, TAppGuiHelper::ScaleForDpi(130, 96));
    // The left panel is mostly narrower than the 130 + 396 pixels of both columns: the values take what is
    // left rather than make the table scroll sideways.
    table_->horizontalHeader()->setStretchLastSection(true);
    // Single cells are selected, so Copy takes one cell; nothing is edited in place, values change
    // only through ChangeValue.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A custom menu lets ShowPopup move the current cell to the clicked one before the menu opens.
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    metadata->addWidget(table_, 1);

    // The message panel takes the same stretch as the table; FilterRows shows one of the two.
    messagePanel_ = new QWidget(metadataBlock_);
    messagePanel_->setObjectName("pnlMsg");
    auto* messageLayout = new QVBoxLayout(messagePanel_);
    message_ = new QLabel(messagePanel_);
    message_->setObjectName("lblMsg");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    messageLayout->addWidget(message_);
    messagePanel_->hide();
    metadata->addWidget(messagePanel_, 1);
    layout->addWidget(metadataBlock_, 1);

    exifToolBar_ = new QWidget(this);
    exifToolBar_->setObjectName("pnlExifTool");
    auto* exifTool = new QVBoxLayout(exifToolBar_);
    exifTool->setContentsMargins(0, 0, 0, 0);
    exifToolLink_ = new QLabel(Tr("lang.lblexiftoolwebsite", "ExifTool website"), exifToolBar_);
    exifToolLink_->setObjectName("lblExifToolWebsite");
    exifToolLink_->setCursor(Qt::PointingHandCursor);
    SetUnderlined(exifToolLink_, true);
    // The link is watched by the same event filter as the fact labels.
    exifToolLink_->installEventFilter(this);
    auto* description = new QLabel(
        Tr("lang.lblexiftooldescription", "ExifTool is an external program with support for more file formats."),
        exifToolBar_);
    description->setObjectName("lblExifToolDescription");
    description->setWordWrap(true);
    exifTool->addWidget(exifToolLink_);
    exifTool->addWidget(description);
    // Hidden until ShowGroup finds the chosen group to be of the ExifTool kind.
    exifToolBar_->hide();
    layout->addWidget(exifToolBar_);

    tagBar_ = new QWidget(this);
    tagBar_->setObjectName("pnlTag");
    auto* tag = new QHBoxLayout(tagBar_);
    tag->setContentsMargins(0, 0, 0, 0);
    tagEdit_ = new QLineEdit(tagBar_);
    tagEdit_->setObjectName("edtTag");
    // Read-only: its text comes from ShowTagOfRow for the current row.
    tagEdit_->setReadOnly(true);
    copyTag_ = new QPushButton(Tr("lang.btncopytag", "Copy"), tagBar_);
    copyTag_->setObjectName("btnCopyTag");
    tag->addWidget(tagEdit_, 1);
    tag->addWidget(copyTag_);
    layout->addWidget(tagBar_);

    popup_ = new QMenu(this);
    popup_->setObjectName("PopupList");
    copyCell_ = popup_->addAction(Tr("lang.mnicopy", "Copy"));
    copyCell_->setObjectName("mniCopy");
    copyTagAction_ = popup_->addAction(Tr("lang.mnicopytag", "Copy tag"));
    copyTagAction_->setObjectName("mniCopyTag");
    copyTable_ = popup_->addAction(Tr("lang.mnicopytable", "Copy table"));
    copyTable_->setObjectName("mniCopyTable");
    popup_->addSeparator();
    changeValue_ = popup_->addAction(Tr("lang.mnichangevalue", "Change Exiftool value..."));
    changeValue_->setObjectName("mniChangeValue");

    // Single-shot debounce: each edit restarts the 200 ms timer, so quick typing filters once,
    // after the last key.
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(kFilterDelayMs);
    connect(&filterTimer_, &QTimer::timeout, this, &TfrmItemDetails::FilterRows);
    // textEdited fires only for the user's edits, so setting the filter text from code does not
    // start the timer.
    connect(filter_, &QLineEdit::textEdited, this, [this] { filterTimer_.start(); });
    // activated fires only for the user's choice, so the index FillGroups sets does not show the
    // group a second time.
    connect(group_, &QComboBox::activated, this, &TfrmItemDetails::ShowGroup);
    // The first argument of currentCellChanged is the new row; the column and the previous cell
    // are not needed.
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) { ShowTagOfRow(row); });
    connect(table_, &QWidget::customContextMenuRequested, this, &TfrmItemDetails::ShowPopup);
    connect(copyTag_, &QPushButton::clicked, this, &TfrmItemDetails::CopyTag);
    connect(copyCell_, &QAction::triggered, this, &TfrmItemDetails::CopyCell);
    // CopyTag leaves the focus on the tag edit, so the menu's entry hands it back to the table.
    connect(copyTagAction_, &QAction::triggered, this, [this] {
        CopyTag();
        table_->setFocus();
    });
    connect(copyTable_, &QAction::triggered, this, &TfrmItemDetails::CopyTable);
    connect(changeValue_, &QAction::triggered, this, &TfrmItemDetails::ChangeValue);

    // Starts empty: placeholder text, no picture and no metadata block.
    SetItem(nullptr);
}

TfrmItemDetails::~TfrmItemDetails() = default;

// Id 0 means none; the resolver may still give null when the item with that id no longer exists.
TRenInfo* TfrmItemDetails::Item() const {
    if (itemId_ == 0 || !resolver_) return nullptr;
    return resolver_(itemId_);
}

// The borrowed context when one was set; otherwise one of the panel's own, made on first use and
// kept for its life.
TRunContext& TfrmItemDetails::Context() {
    if (context_) return *context_;
    if (!ownContext_) ownContext_ = std::make_unique<TRunContext>();
    return *ownContext_;
}

// Showing the same id again returns early, so group, filter and table stay as they were. The id is
// stored before ShowItem because FillGroups and ShowGroup read the item back through Item().
void TfrmItemDetails::SetItem(TRenInfo* item) {
    if (item && item->Id == itemId_) return;
    itemId_ = item ? item->Id : 0;
    if (item)
        ShowItem(*item);
    else
        ClearDetails();
    metadataBlock_->setVisible(item != nullptr);
    picture_->setVisible(item != nullptr);
}

void TfrmItemDetails::SetClickable(QLabel* label, bool clickable) {
    SetUnderlined(label, clickable);
    label->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfrmItemDetails::ShowItem(TRenInfo& item) {
    // The name is the full path after the folder's length, e.g. folder "/a/b/" and path
    // "/a/b/c.jpg" give "c.jpg"; the folder must be a leading part of the path.
    fileName_->setText(Q(item.FullPath.substr(item.Folder.size())));
    directory_->setText(Q(item.Folder));
    SetClickable(fileName_, true);
    SetClickable(directory_, true);
    fileType_->setText(Q(item.GetFileTypeName()));
    picture_->setPixmap(FileKindIcon(item).pixmap(kPictureSize, kPictureSize));
    // Groups come first: ShowGroup reads the chosen group from the combo and groups_.
    FillGroups();
    ShowGroup();
}

void TfrmItemDetails::ClearDetails() {
    // Stops a filter still pending from typing, so it does not fire on the emptied panel.
    filterTimer_.stop();
    fileName_->setText(Tr("lang.txtselectfiletoshowdetails", "Select a file to show details"));
    directory_->clear();
    fileType_->clear();
    SetClickable(fileName_, false);
    SetClickable(directory_, false);
    picture_->clear();
    groups_.clear();
    {
        // Silences the combo's signals while it is emptied.
        const QSignalBlocker block(group_);
        group_->clear();
    }
    rows_.clear();
    table_->setRowCount(0);
    tagEdit_->clear();
    exifToolBar_->hide();
    tagBar_->hide();
}

// The group chosen before stays chosen when the new item has one of exactly the same text, case
// included; otherwise the first group is chosen, or none (-1) when the item has no groups. E.g.
// "EXIF" chosen and the next item lacking it gives index 0.
void TfrmItemDetails::FillGroups() {
    TRenInfo* item = Item();
    // Read before the combo is cleared, which would lose it.
    const QString remembered = group_->currentText();
    groups_ = item ? DetailGroups(*item) : std::vector<TDetailGroup>{};
    const QSignalBlocker block(group_);
    group_->clear();
    for (const TDetailGroup& group : groups_)
        group_->addItem(group.Text);
    const int index = group_->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    group_->setCurrentIndex(index >= 0 ? index : (group_->count() > 0 ? 0 : -1));
}

// The combo's entries and groups_ are filled in the same order, so the combo index is the group's
// index; -1 or one past the end gives null.
const TDetailGroup* TfrmItemDetails::CurrentGroup() const {
    const int index = group_->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= groups_.size()) return nullptr;
    return &groups_[static_cast<std::size_t>(index)];
}

void TfrmItemDetails::ShowGroup() {
    const TDetailGroup* group = CurrentGroup();
    const bool exifTool = group && group->Kind == TDetailGroupKind::ExifTool;
    exifToolBar_->setVisible(exifTool);
    QPalette palette = exifToolLink_->palette();
    // On a dark theme the link takes the application's text colour, else plain blue; set on every
    // call, so a theme change shows with the next group.
    palette.setColor(QPalette::WindowText,
                     ThemeColors().Dark ? QApplication::palette().color(QPalette::WindowText) : QColor(0, 0, 255));
    exifToolLink_->setPalette(palette);
    rows_.clear();
    TRenInfo* item = Item();
    if (group && item) {
        // ExifTool values are read on the first showing of that group for an item, not when the
        // item is selected.
        if (exifTool && !item->Details().ExifToolLoaded) {
            try {
                TExifToolUtil().ReadItem(*item);
            } catch (const std::exception& error) {
                // A failed read is reported, and the rows below are still built from what the item
                // holds.
                ShowError(Q(error.what()));
            }
        }
        rows_ = GroupRows(*item, *group, Context());
    }
    FilterRows();
}

// Also called directly by ShowGroup, so a typed filter still waiting on the timer is dropped
// rather than run twice.
void TfrmItemDetails::FilterRows() {
    filterTimer_.stop();
    // Updates are held off while the rows are replaced, so the table repaints once rather than
    // once per row.
    table_->setUpdatesEnabled(false);
    table_->setRowCount(0);
    if (rows_.isEmpty()) {
        const TRenInfo* item = Item();
        message_->setText(item ? NoRowsMessage(*item) : Tr("lang.txtnodata", "No data"));
    } else {
        // Only the matching rows go into the table; rows_ keeps them all.
        const TDetailRows shown = FilterDetailRows(rows_, filter_->text());
        table_->setRowCount(static_cast<int>(shown.size()));
        for (int row = 0; row < static_cast<int>(shown.size()); ++row) {
            // The table takes ownership of the new items.
            table_->setItem(row, 0, new QTableWidgetItem(shown[row].Name));
            table_->setItem(row, 1, new QTableWidgetItem(shown[row].Value));
        }
    }
    table_->scrollToTop();
    table_->setUpdatesEnabled(true);
    // Decided by rows_, not by the filtered rows: a filter matching nothing shows an empty table
    // and tag bar, not the message.
    const bool any = !rows_.isEmpty();
    table_->setVisible(any);
    tagBar_->setVisible(any);
    messagePanel_->setVisible(!any);
    // A new current cell reaches ShowTagOfRow through currentCellChanged; with no rows no such
    // signal comes, so the tag line is cleared directly.
    if (table_->rowCount() > 0)
        table_->setCurrentCell(0, 0);
    else
        ShowTagOfRow(-1);
    emit rowsFiltered();
}

// Read from the table's cells, so it is the row as shown after filtering; empty when there is no
// current row or a cell is missing.
TDetailRow TfrmItemDetails::CurrentRow() const {
    const int row = table_->currentRow();
    if (row < 0 || row >= table_->rowCount()) return {};
    const QTableWidgetItem* name = table_->item(row, 0);
    const QTableWidgetItem* value = table_->item(row, 1);
    return {name ? name->text() : QString(), value ? value->text() : QString()};
}

// An empty tag text disables the copy button, e.g. for row -1 or a row RowTagText gives nothing
// for.
void TfrmItemDetails::ShowTagOfRow(int row) {
    QString text;
    if (row >= 0 && row < table_->rowCount()) {
        const TDetailGroup* group = CurrentGroup();
        const bool exifTool = group && group->Kind == TDetailGroupKind::ExifTool;
        const QTableWidgetItem* name = table_->item(row, 0);
        const QTableWidgetItem* value = table_->item(row, 1);
        text = RowTagText(exifTool, {name ? name->text() : QString(), value ? value->text() : QString()});
    }
    tagEdit_->setText(text);
    copyTag_->setEnabled(!text.isEmpty());
}

// The whole tag line goes to the clipboard whatever was selected in it; the focus stays on the tag
// edit afterwards.
void TfrmItemDetails::CopyTag() {
    tagEdit_->setFocus();
    tagEdit_->selectAll();
    QApplication::clipboard()->setText(tagEdit_->text());
    tagEdit_->deselect();
}

void TfrmItemDetails::CopyCell() {
    const QTableWidgetItem* cell = table_->currentItem();
    // Surrounding blanks are trimmed; with no current cell the clipboard is set to empty text.
    QApplication::clipboard()->setText(cell ? cell->text().trimmed() : QString());
}

void TfrmItemDetails::CopyTable() {
    // All rows of the group, not only those the filter leaves.
    QApplication::clipboard()->setText(RowsTableText(rows_));
}

// Change value is enabled only in an ExifTool group and for a row whose name is in the writable
// list; binary_search needs that list sorted.
void TfrmItemDetails::UpdatePopup() {
    const TDetailGroup* group = CurrentGroup();
    bool writable = false;
    if (group && group->Kind == TDetailGroupKind::ExifTool) {
        const std::string name = S(CurrentRow().Name);
        const std::vector<std::string> fields = TExifToolUtil::GetWritableFields();
        writable = !name.empty() && std::binary_search(fields.begin(), fields.end(), name);
    }
    changeValue_->setEnabled(writable);
}

void TfrmItemDetails::ShowPopup(const QPoint& at) {
    // A right click on a cell makes it current first, so the menu acts on it; over empty space the
    // current cell stays. The point is in viewport coordinates, hence the mapping through the
    // viewport.
    const QModelIndex index = table_->indexAt(at);
    if (index.isValid()) table_->setCurrentCell(index.row(), index.column());
    UpdatePopup();
    popup_->popup(table_->viewport()->mapToGlobal(at));
}

void TfrmItemDetails::ChangeValue() {
    const TDetailRow row = CurrentRow();
    // Rows without a name or without a value cannot be changed here.
    if (row.Name.isEmpty() || row.Value.isEmpty()) return;
    // The menu text without ampersands and dots, e.g. "Change Exiftool value..." becomes "Change
    // Exiftool value".
    const QString caption = WithoutAmpersands(changeValue_->text()).remove('.');
    const std::optional<QString> typed = Prompter().InputText(caption, row.Name + ":", row.Value);
    // Cancelling, or confirming the unchanged value, writes nothing.
    if (!typed || *typed == row.Value) return;
    // ExifTool takes the value as one argument line; a line break would end it and start another argument.
    if (typed->contains('\n') || typed->contains('\r')) {
        ShowError(Tr("lang.msg_error_valuelinebreak", "A value written through ExifTool cannot hold a line break."));
        return;
    }
    TRenInfo* item = Item();
    // The item vanished while the prompt was open: the panel is cleared instead.
    if (!item) {
        SetItem(nullptr);
        return;
    }
    bool written = false;
    try {
        written = writer_(item->FullPath, S(row.Name), S(*typed));
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    item->ReloadExifToolValues();
    // A value still equal to the old one means the write did not take; the message tells whether
    // the writer claimed success or not.
    if (Q(item->ExifToolValue(S(row.Name))) == row.Value) {
        ShowError(written ? Tr("lang.msg_error_couldnotverifyfieldwrite", "Could not verify field write")
                          : Tr("lang.msg_error_fieldwritefailed", "Field write failed"));
        return;
    }
    item->ReloadMetadata();
    item->LoadInfo(Context());
    // Position saved before ShowGroup refills the table and selects row 0 at the top;
    // currentColumn may be -1, hence the max with 0.
    const int current = table_->currentRow();
    const int column = std::max(0, table_->currentColumn());
    const int top = table_->verticalScrollBar()->value();
    ShowGroup();
    // Restored only while the row still exists, and the scroll value only while it is below the
    // new row count.
    if (current < table_->rowCount()) table_->setCurrentCell(current, column);
    if (top < table_->rowCount()) table_->verticalScrollBar()->setValue(top);
}

// The link opens the site even with no item; the name opens the file, the folder and type labels
// open the folder, and with no item nothing opens.
void TfrmItemDetails::LabelClicked(QLabel* label) {
    if (label == exifToolLink_) {
        opener_(QUrl(kExifToolSite));
        return;
    }
    const TRenInfo* item = Item();
    if (!item) return;
    if (label == fileName_)
        opener_(QUrl::fromLocalFile(Q(item->FullPath)));
    else if (label == directory_ || label == fileType_)
        opener_(QUrl::fromLocalFile(Q(item->Folder)));
}

bool TfrmItemDetails::eventFilter(QObject* watched, QEvent* event) {
    // Any left release on a watched label counts as a click; the event is still passed on, so the
    // labels behave as usual.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        if (auto* label = qobject_cast<QLabel*>(watched)) LabelClicked(label);
    return QWidget::eventFilter(watched, event);
}

} // namespace qorv
