/*
 * Shows the items as a table view over TItemsTableModel, with TItemsListHelper keeping columns,
 * widths, row height, checks, selection and copying, and a delegate painting every cell. The view
 * forwards header clicks and resizes to the helper and turns its signals into column widths, row
 * heights and the view's own signals. Widths go from helper to header only in ApplyColumnWidths
 * and OnSectionResized under the applyingWidths_ flag, so OnSectionResized reports only the user's
 * resizes back. Rows can be dragged only within this view: the drag carries no data, and the drop
 * gives the helper the row under the pointer to move the selection to.
 */
#include "gui/main/ItemGridView.h"

#include "gui/main/AppGuiHelper.h"

#include "core/Columns.h"
#include "core/RenInfo.h"
#include "core/ThumbnailManager.h"
#include "gui/core/GuiText.h"
#include "gui/core/ThemeColors.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDrag>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <array>

namespace qorv {

namespace {

// Rows dragged inside the grid carry no data: the drop moves the grid's own selection.
constexpr const char* kRowsMimeType = "application/x-qorv-grid-rows";
// The text of a Filename cell in thumbnail mode starts this far right of the thumbnail box's left edge, at
// every resolution.
constexpr int kThumbnailTextOffset = 153;
// The least room for the name beside a thumbnail.
constexpr int kThumbnailNameRoom = 120;
// Icon size and icon slot (icon plus room before the text), both scaled to the view's dpi when
// used.
constexpr int kIconSize = 16;
constexpr int kIconSlot = 18;

// Column types that AutoSizeColumnsOfTypes fits to their contents.
constexpr std::array kAutoSizedTypes = {kColumnError,   kColumnFilename,       kColumnNewFilename,
                                        kColumnNewPath, kColumnNewCreatedDate, kColumnNewModifiedDate};

// Thumbnails are drawn by the engine's manager onto the cell's painter.
class TPainterCanvas final : public TThumbnailCanvas {
public:
    // Holds the painter by reference, so it lives only for the one paint call that made it.
    explicit TPainterCanvas(QPainter& painter) : painter_(painter) {}
    void DrawBitmap(int x, int y, const TBitmap& bitmap) override {
        if (bitmap.Empty()) return;
        // The image wraps the bitmap's memory without copying, 4 bytes per pixel with rows Width*4
        // bytes apart from Row(0); it is drawn before the bitmap can go away.
        const QImage image(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
                           bitmap.Width() * 4, QImage::Format_ARGB32);
        painter_.drawImage(x, y, image);
    }

private:
    QPainter& painter_;
};

// Paints the cells from the items: status colours, the type icon or the thumbnail of the Filename column,
// text cut with an ellipsis. Type icons are looked up once per extension by name alone, so painting never
// touches a file.
class TItemGridDelegate final : public QStyledItemDelegate {
public:
    // Parented to the view, which therefore owns and deletes it.
    explicit TItemGridDelegate(TItemGridView& view) : QStyledItemDelegate(&view), view_(view) {}

    // The style draws background, selection and focus with text and icon stripped; the delegate
    // then draws the icon or thumbnail and the text itself. A cell with empty text gets only the
    // background, so an empty name shows no thumbnail either.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        if (index.column() == TItemsTableModel::kCheckColumn) return PaintCheckBox(painter, cell);
        const QString text = cell.text;
        cell.text.clear();
        cell.icon = QIcon();
        cell.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
        Style(cell)->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        if (text.isEmpty()) return;

        const bool selected = cell.state & QStyle::State_Selected;
        const int type = index.data(TItemsTableModel::ColumnTypeRole).toInt();
        const QRect rect = option.rect;
        int x = rect.left() + 1;
        painter->save();
        // In thumbnail mode the text starts 153 pixels after the cell's first pixel at every dpi;
        // otherwise a type icon, centred vertically, pushes it right by the scaled slot.
        if (type == kColumnFilename && view_.Helper().LargeRows()) {
            PaintThumbnail(painter, rect, index.row());
            x += kThumbnailTextOffset;
        } else if (type == kColumnFilename) {
            const QIcon icon = IconFor(index.data(TItemsTableModel::IconKeyRole).toString());
            if (!icon.isNull()) {
                const int size = TItemsListHelper::Scale(kIconSize, view_.Dpi());
                icon.paint(painter, QRect(rect.left(), rect.top() + (rect.height() - size) / 2, size, size));
                x += TItemsListHelper::Scale(kIconSlot, view_.Dpi());
            }
        }
        painter->setPen(selected ? cell.palette.color(QPalette::HighlightedText)
                                 : TextColor(index, cell.palette.color(QPalette::Text)));
        const QRect textRect(QPoint(x, rect.top()), QPoint(rect.right() - 1, rect.bottom()));
        const auto alignment = (cell.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        painter->setFont(cell.font);
        painter->drawText(textRect, alignment,
                          cell.fontMetrics.elidedText(text, Qt::ElideRight, std::max(0, textRect.width())));
        painter->restore();
    }

    // The Filename column asks for the room of the thumbnail offset or of the scaled icon slot, so
    // sizing it to contents leaves space for the name.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(TItemsTableModel::ColumnTypeRole).toInt() == kColumnFilename)
            size.rwidth() +=
                view_.Helper().LargeRows() ? kThumbnailTextOffset : TItemsListHelper::Scale(kIconSlot, view_.Dpi());
        return size;
    }

    // The check box fills its narrow column, so a click anywhere in the cell toggles it.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (index.column() != TItemsTableModel::kCheckColumn) return false;
        // A double click in the check column is swallowed so it does not act twice; only a left
        // release inside the cell flips the check, and the result of setData is returned.
        if (event->type() == QEvent::MouseButtonDblClick) return true;
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    // A cell without a widget falls back to the application's style.
    static QStyle* Style(const QStyleOptionViewItem& cell) {
        return cell.widget ? cell.widget->style() : QApplication::style();
    }

    // The style would put the indicator at the cell's left, so the cell is drawn without it and
    // the indicator is drawn again at the cell's centre with the saved check state.
    static void PaintCheckBox(QPainter* painter, QStyleOptionViewItem& cell) {
        QStyle* style = Style(cell);
        const bool hasCheck = cell.features & QStyleOptionViewItem::HasCheckIndicator;
        const Qt::CheckState state = cell.checkState;
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        if (!hasCheck) return;
        const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &cell, cell.widget);
        const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &cell, cell.widget);
        QStyleOptionViewItem check(cell);
        check.rect = QRect(cell.rect.center().x() - width / 2, cell.rect.center().y() - height / 2, width, height);
        check.state &= ~(QStyle::State_On | QStyle::State_Off);
        check.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, cell.widget);
    }

    static QColor TextColor(const QModelIndex& index, const QColor& normal) {
        const TThemeColors& colors = ThemeColors();
        // Status colours come from the theme; Default and any other value keep the palette's text
        // colour.
        switch (static_cast<TCellColor>(index.data(TItemsTableModel::CellColorRole).toInt())) {
        case TCellColor::Notice:
            return TAppGuiHelper::Color(colors.Notice);
        case TCellColor::Warning:
            return TAppGuiHelper::Color(colors.Warning);
        case TCellColor::Error:
            return TAppGuiHelper::Color(colors.Error);
        case TCellColor::Unchanged:
            return TAppGuiHelper::Color(colors.Unchanged);
        case TCellColor::Default:
            break;
        }
        return normal;
    }

    // The thumbnail box starts at the cell's top-left corner and has the scaled thumbnail size; a
    // row without an item gets nothing.
    void PaintThumbnail(QPainter* painter, const QRect& rect, int row) const {
        TRenInfo* item = view_.ItemsModel().ItemAt(row);
        if (!item) return;
        const int dpi = view_.Dpi();
        const TRect box{rect.left(), rect.top(),
                        rect.left() + TItemsListHelper::Scale(TItemsListHelper::kThumbnailWidth, dpi),
                        rect.top() + TItemsListHelper::Scale(TItemsListHelper::kThumbnailHeight, dpi)};
        TPainterCanvas canvas(*painter);
        // A paint must not throw into the event loop; a thumbnail that cannot be had is simply not drawn.
        try {
            ThumbnailManager().DrawThumbnail(*item, canvas, box);
        } catch (const std::exception&) {
            // The cell keeps its plain background: a picture that cannot be made is not worth more.
        }
    }

    // Looked up once per key and cached, icons found or not. Other keys are appended to "file",
    // making a name whose extension alone picks the type; the theme's own icon, its generic one
    // and the provider's file icon are tried in turn.
    QIcon IconFor(const QString& key) const {
        if (const auto found = icons_.constFind(key); found != icons_.cend()) return *found;
        QIcon icon;
        if (key == QLatin1String(TItemsTableModel::kFolderIconKey)) {
            icon = QIcon::fromTheme("folder", iconProvider_.icon(QFileIconProvider::Folder));
        } else {
            const QMimeType mime = mimeTypes_.mimeTypeForFile("file" + key, QMimeDatabase::MatchExtension);
            icon = QIcon::fromTheme(mime.iconName());
            if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
            if (icon.isNull()) icon = iconProvider_.icon(QFileIconProvider::File);
        }
        icons_.insert(key, icon);
        return icon;
    }

    TItemGridView& view_;
    QMimeDatabase mimeTypes_;
    QFileIconProvider iconProvider_;
    mutable QHash<QString, QIcon> icons_; // by icon key: one entry per extension seen
};

} // namespace

// The model is parented to the view; the default opener gives the path to the desktop.
TItemGridView::TItemGridView(QWidget* parent)
    : QTableView(parent), model_(new TItemsTableModel(this)),
      opener_([](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }) {
    setModel(model_);
    // Needs the selection model that setModel has just made, so it must come after setModel.
    helper_ = std::make_unique<TItemsListHelper>(*model_, *selectionModel());
    setItemDelegate(new TItemGridDelegate(*this));

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    // Sorting stays off in the view: header clicks go to the helper instead.
    setSortingEnabled(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);

    verticalHeader()->hide();
    // Row heights are fixed and set only by ApplyRowHeight; a minimum of 1 keeps small scaled
    // sizes from being raised.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(TItemsListHelper::Scale(TItemsListHelper::kHeaderHeight, Dpi()));
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    ApplyRowHeight();

    // The shared thumbnail manager gets its box size for this view's dpi.
    ThumbnailManager().BoxWidth = TItemsListHelper::Scale(TItemsListHelper::kThumbnailWidth, Dpi());
    ThumbnailManager().BoxHeight = TItemsListHelper::Scale(TItemsListHelper::kThumbnailHeight, Dpi());

    connect(header, &QHeaderView::sectionClicked, helper_.get(), &TItemsListHelper::HeaderClicked);
    connect(header, &QHeaderView::sectionResized, this, &TItemGridView::OnSectionResized);
    connect(header, &QHeaderView::customContextMenuRequested, this, &TItemGridView::OnHeaderMenu);
    connect(helper_.get(), &TItemsListHelper::columnsChanged, this, &TItemGridView::ApplyColumnWidths);
    connect(helper_.get(), &TItemsListHelper::largeRowsChanged, this, &TItemGridView::ApplyRowHeight);
    connect(helper_.get(), &TItemsListHelper::checkChanged, this, &TItemGridView::checkChanged);
    // One update from the helper may change both the items and the current one, so both signals go
    // out.
    connect(helper_.get(), &TItemsListHelper::updated, this, [this] {
        emit itemsChanged();
        emit currentItemChanged();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TItemGridView::currentItemChanged);
    // Called after the connections, so any signal it sends is already handled here.
    helper_->UpdateColumns();
}

TItemGridView::~TItemGridView() = default;

int TItemGridView::Dpi() const {
    return logicalDpiX();
}

// Widths come from the helper for the view's dpi; the flag keeps OnSectionResized from sending
// them back as user resizes.
void TItemGridView::ApplyColumnWidths() {
    applyingWidths_ = true;
    // With thumbnails the name starts right of the thumbnail: a Filename column of the usual width would show
    // the picture and no name. The wider column is not stored, so it narrows again without thumbnails.
    const int thumbnailRoom = helper_->LargeRows() ? kThumbnailTextOffset + kThumbnailNameRoom : 0;
    for (int column = 0; column < model_->columnCount(); ++column) {
        int width = helper_->ColumnWidth(column, Dpi());
        const TColumn* shown = model_->ColumnAt(column);
        // E.g. in thumbnail mode the Filename column is at least 153 + 120 = 273 pixels wide.
        if (shown && shown->ColumnType() == kColumnFilename) width = std::max(width, thumbnailRoom);
        horizontalHeader()->resizeSection(column, width);
    }
    applyingWidths_ = false;
}

// Row height first, then the widths, since thumbnail mode changes the Filename column's least
// width.
void TItemGridView::ApplyRowHeight() {
    verticalHeader()->setDefaultSectionSize(TItemsListHelper::Scale(helper_->RowHeight(), Dpi()));
    ApplyColumnWidths();
}

// The helper may hold a resize to another width; that width is set back under the flag, so this
// handler does not run for it again.
void TItemGridView::OnSectionResized(int column, int, int newWidth) {
    if (applyingWidths_) return;
    const int width = helper_->ColumnResized(column, newWidth, Dpi());
    if (width == newWidth) return;
    applyingWidths_ = true;
    horizontalHeader()->resizeSection(column, width);
    applyingWidths_ = false;
}

// Only over the header row itself: the header is a row taller than the pointer's limit by a pixel or two.
void TItemGridView::OnHeaderMenu(const QPoint& position) {
    // The position is in header coordinates and compared with one row's height.
    if (position.y() < verticalHeader()->defaultSectionSize())
        emit columnMenuRequested(horizontalHeader()->mapToGlobal(position));
}

void TItemGridView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    // A menu only over cells of column 1 onwards; the event is accepted either way, so it goes no
    // further.
    if (index.isValid() && index.column() >= 1) emit itemMenuRequested(event->globalPos());
    event->accept();
}

void TItemGridView::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is ignored, so keypad Enter acts like Return.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return OpenCurrentItem();
        case Qt::Key_Space:
            return helper_->ToggleCurrentCheck();
        case Qt::Key_Delete:
            return helper_->DeleteSelectedItems();
        default:
            break;
        }
    } else if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_A) {
        // Ctrl+A selects through the helper instead of the view's own select-all.
        return helper_->SelectAll();
    }
    QTableView::keyPressEvent(event);
}

void TItemGridView::OpenCurrentItem() {
    // Nothing happens with no current item.
    if (const TRenInfo* item = helper_->CurrentItem()) opener_(Q(item->FullPath));
}

void TItemGridView::CopySelectedRows() {
    QGuiApplication::clipboard()->setText(helper_->CopySelectedRows());
}

void TItemGridView::CopyCurrentColumn() {
    QGuiApplication::clipboard()->setText(helper_->CopyCurrentColumn());
}

void TItemGridView::CopyTable() {
    // Copies every column, from 0 to the model's column count.
    QGuiApplication::clipboard()->setText(helper_->CopyToClipboard(0, model_->columnCount(), false));
}

void TItemGridView::FitColumns() {
    // Fits the columns into the viewport's width, not the widget's.
    helper_->FitColumns(viewport()->width(), Dpi());
}

void TItemGridView::AutoSizeColumnsOfTypes() {
    // Starts at column 1; only columns of the listed types are fitted.
    for (int column = 1; column < model_->columnCount(); ++column) {
        const TColumn* shown = model_->ColumnAt(column);
        if (shown &&
            std::find(kAutoSizedTypes.begin(), kAutoSizedTypes.end(), shown->ColumnType()) != kAutoSizedTypes.end())
            resizeColumnToContents(column);
    }
}

// ---- Moving rows by dragging them

void TItemGridView::startDrag(Qt::DropActions) {
    // No drag without a selection. The drag object is parented to the view and exec blocks until
    // the drop or cancel.
    if (helper_->SelectedRows().empty()) return;
    auto* data = new QMimeData;
    data->setData(kRowsMimeType, {});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void TItemGridView::dragEnterEvent(QDragEnterEvent* event) {
    // Drags from anywhere else are refused.
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TItemGridView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class scrolls near the edges; whether the drop is taken is decided here.
    QTableView::dragMoveEvent(event);
    if (event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TItemGridView::dropEvent(QDropEvent* event) {
    // The base drop handler is not called, so auto-scroll and the drag state are ended here as it
    // would.
    stopAutoScroll();
    setState(NoState);
    if (event->source() != this) return event->ignore();
    // rowAt gives -1 below the last row; that value goes to the helper unchanged.
    helper_->DropOnRow(rowAt(event->position().toPoint().y()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
    viewport()->update();
}

} // namespace qorv
