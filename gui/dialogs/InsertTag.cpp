/*
 * Builds the tag picker and routes clicks on its entries into one target line edit. Each catalogue
 * page gets a tab whose scroll area holds a TPageBox, and entries are placed in it by hand at the
 * height held in a fill cursor (fillPage_, fillBox_, fillTop_) that AddTag moves down. An entry
 * click inserts its text into the field, using the selection the event filter recorded when the
 * field lost the focus. The favourites page is rebuilt from Config().FavouriteTags after each
 * popup action that changes the list, and a "More" panel lists further tags of a page's media
 * category when it is opened. The active page is written to Config unless switching_ is set, and a
 * single-shot timer restores the stored page after construction.
 */
#include "gui/dialogs/InsertTag.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/ThemeColors.h"
#include "gui/main/AppGuiHelper.h"
#include "metadata/MetaData.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qorv {

namespace {

// Entries are stacked kEntryStep apart, which leaves one pixel between an entry and the next; with
// no gaps they sit at y 0, 20, 40.
constexpr int kEntryHeight = 19;
constexpr int kEntryStep = kEntryHeight + 1;
// Extra space that AddGap puts between groups: after two entries and one gap, the third entry sits
// at 20 + 20 + 6 = 46.
constexpr int kGap = 6;
// OpenMore sizes an opened "More" panel at this many pixels per child, plus one more step.
constexpr int kMorePanelStep = kEntryHeight + 3;
constexpr const char* kMorePanelName = "pnlMore";

// Takes a widget out of its parent at once, so that layout and counts no longer see it, and frees it once
// the events now being handled (which may concern it) are done.
void Discard(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Only direct children are returned, so the entries inside a "More" panel stay out of a page's own
// entries. Callers that need the entries from top to bottom sort them by y themselves.
QList<QWidget*> DirectChildWidgets(const QWidget* parent) {
    return parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// Where the tabs do not fit the picker's width (a narrow method panel), a drop-down list of the pages stands in
// for them, so that no page hides behind scroll arrows.
class TTagPageChooser final : public QObject {
public:
    // The chooser belongs to the picker and is freed with it. The list goes in at layout index 0,
    // above the tab widget, and stays hidden until Update finds that the tabs are too wide.
    TTagPageChooser(QWidget* picker, QTabWidget* pages, QVBoxLayout* layout)
        : QObject(picker), picker_(picker), pages_(pages), list_(new QComboBox(picker)) {
        list_->setObjectName("cbTagPages");
        list_->hide();
        layout->insertWidget(0, list_);
        picker->installEventFilter(this);
        connect(pages, &QTabWidget::currentChanged, this, [this] { Fill(); });
        // Rows skip hidden tabs, so a row's number can differ from its tab's number. The tab index
        // is kept as item data: with tab 1 hidden, row 1 holds tab 2.
        connect(list_, &QComboBox::activated, this,
                [this](int row) { pages_->setCurrentIndex(list_->itemData(row).toInt()); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returns false so that the picker still handles its own resize and show events.
        if (watched == picker_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) Update();
        return false;
    }

    // Tabs or the list, by the width the tabs need now.
    void Update() {
        QTabBar* bar = pages_->tabBar();
        // Compares the width the tab bar asks for with the picker's width. Tabs that need 400 px
        // in a 300 px picker hide the bar and show the list.
        const bool narrow = bar->sizeHint().width() > picker_->width();
        bar->setVisible(!narrow);
        list_->setVisible(narrow);
        Fill();
    }

private:
    // The visible pages, the current one chosen; a page's tab can be hidden (favourites without entries).
    void Fill() {
        // A hidden list is not refilled. Update calls Fill right after showing the list, so the
        // list catches up then.
        if (list_->isHidden()) return;
        // Keeps the clear and the choice of the current row from emitting the list's change
        // signals while it is rebuilt.
        const QSignalBlocker blocker(list_);
        list_->clear();
        for (int tab = 0; tab < pages_->count(); ++tab) {
            if (!pages_->isTabVisible(tab)) continue;
            list_->addItem(pages_->tabText(tab), tab);
            if (tab == pages_->currentIndex()) list_->setCurrentIndex(list_->count() - 1);
        }
    }

    QWidget* picker_;
    QTabWidget* pages_;
    QComboBox* list_;
};

// ---- TBLabel

TBLabel::TBLabel(const QString& caption, QString insertText, QWidget* parent)
    : QLabel(parent), insertText_(std::move(insertText)) {
    // Tags look like markup ("<Title>", "<Img Year>"), which a label would otherwise render as such.
    setTextFormat(Qt::PlainText);
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void TBLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Counts as a click only when the left button is released inside the label, so pressing and
    // then dragging off the label inserts nothing. Every other release takes QLabel's own
    // handling.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// ---- TInsertTag

// Entries sit at fixed heights, one under the other, and stretch to the box's width like anchored controls.
struct TInsertTag::TPageBox final : QFrame {
    using QFrame::QFrame;

protected:
    // Children keep their own y and height; only their width follows the box.
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        for (QWidget* child : DirectChildWidgets(this))
            child->resize(width(), child->height());
    }
};

// Entries are built from the catalogue copy held here. Tab index, catalogue index and scrollBoxes_
// index always refer to the same page, which PageContent and OpenMore rely on.
TInsertTag::TInsertTag(QWidget* parent) : QWidget(parent), catalogue_(TagCatalogue()) {
    setObjectName("InsertTag");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->setDocumentMode(true);
    pages_->setUsesScrollButtons(true);
    layout->addWidget(pages_, 1);
    pageChooser_ = new TTagPageChooser(this, pages_, layout);
    for (const TTagPage& page : catalogue_) {
        auto* sheet = new QWidget;
        sheet->setObjectName(page.SheetName);
        sheet->setProperty(TAppGuiHelper::kHelpKeywordProperty, page.HelpKeyword);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        auto* scrollBox = new QScrollArea(sheet);
        scrollBox->setObjectName(page.ScrollBoxName);
        scrollBox->setFrameShape(QFrame::NoFrame);
        // Without a horizontal bar and with a resizable widget, the box takes the viewport's
        // width, and TPageBox then stretches every entry to that width.
        scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollBox->setWidgetResizable(true);
        auto* box = new TPageBox;
        box->setAutoFillBackground(true);
        scrollBox->setWidget(box);
        sheetLayout->addWidget(scrollBox);
        scrollBoxes_.push_back(scrollBox);
        pages_->addTab(sheet, page.Caption);
    }

    auto* help = new QWidget(this);
    help->setObjectName("pnlHelp");
    auto* helpLayout = new QHBoxLayout(help);
    helpLayout->setContentsMargins(4, 2, 8, 2);
    helpLayout->addStretch();
    helpLink_ = new QLabel(help);
    helpLink_->setObjectName("lblLinkTagHelp");
    helpLink_->setCursor(Qt::PointingHandCursor);
    helpLink_->setTextFormat(Qt::RichText);
    connect(helpLink_, &QLabel::linkActivated, this, &TInsertTag::ShowHelp);
    helpLayout->addWidget(helpLink_);
    layout->addWidget(help);

    popup_ = new QMenu(this);
    popup_->setObjectName("TagPopup");
    help_ = popup_->addAction(Tr("inserttagu.help1", "&Help"), this, &TInsertTag::ShowHelp);
    help_->setObjectName("Help1");
    popup_->addSeparator();
    // The popup actions act on popupEntry_, which PreparePopup sets just before the menu opens.
    addToFav_ = popup_->addAction(Tr("inserttagu.mniaddtofav", "Add to favorites"), this,
                                  [this] { AddToFavorites(popupEntry_); });
    addToFav_->setObjectName("mniAddToFav");
    removeFromFav_ = popup_->addAction(Tr("inserttagu.mniremovefromfav", "Remove from favorites"), this,
                                       [this] { RemoveFromFavorites(popupEntry_); });
    removeFromFav_->setObjectName("mniRemoveFromFav");
    move_ = popup_->addMenu(Tr("inserttagu.mnimove", "Move"));
    move_->setObjectName("mniMove");
    const auto addMove = [this](const char* name, std::string_view key, std::string_view english, TFavouriteMove move) {
        QAction* action = move_->addAction(Tr(key, english), this, [this, move] { MoveFavorite(popupEntry_, move); });
        action->setObjectName(name);
    };
    addMove("mniMoveTop", "inserttagu.mnimovetop", "Top", TFavouriteMove::Top);
    addMove("mniMoveUp", "inserttagu.mnimoveup", "Up", TFavouriteMove::Up);
    addMove("mniMoveDown", "inserttagu.mnimovedown", "Down", TFavouriteMove::Down);
    addMove("mniMoveBottom", "inserttagu.mnimovebottom", "Bottom", TFavouriteMove::Bottom);

    // Runs before currentChanged is connected to PageChanged, so the default page is not stored as
    // the last used one.
    SetActivePageIndex(kDefaultPage);
    // Must come before the entries are added, because AddTag colours each new entry with
    // linkColor_.
    ApplyColors();
    for (int page = 0; page < static_cast<int>(catalogue_.size()); ++page) {
        for (const TTagEntry& entry : catalogue_[page].Entries) {
            if (entry.Gap) {
                AddGap();
                continue;
            }
            AddTag(entry, page, PageContent(page));
        }
        // A page with a media category gets its "More" toggle after all its own entries;
        // GrowContent then fixes the page's height.
        if (catalogue_[page].MediaBit >= 0) AddMoreToggle(page);
        GrowContent(PageContent(page));
    }
    // Replaces whatever the favourites page holds with the stored favourites and hides that tab
    // when there are none.
    LoadFavorites();
    // Resets the fill cursor, so that no later AddTag continues below the last page built here.
    fillPage_ = -1;
    fillBox_ = nullptr;
    connect(pages_, &QTabWidget::currentChanged, this, &TInsertTag::PageChanged);

    // The last used page opens once the embedding window has placed the picker, which may choose a page of
    // its own first.
    restoreTimer_ = new QTimer(this);
    restoreTimer_->setObjectName("Timer1");
    restoreTimer_->setSingleShot(true);
    restoreTimer_->setInterval(5);
    connect(restoreTimer_, &QTimer::timeout, this, &TInsertTag::RestoreLastPage);
    restoreTimer_->start();
}

QWidget* TInsertTag::PageContent(int page) const {
    // at() throws std::out_of_range for a page index outside the scroll boxes.
    return scrollBoxes_.at(static_cast<std::size_t>(page))->widget();
}

int TInsertTag::ActivePageIndex() const {
    return pages_->currentIndex();
}

void TInsertTag::SetActivePageIndex(int index) {
    // setCurrentIndex emits currentChanged before it returns, so PageChanged sees switching_ still
    // set and does not store the index.
    switching_ = true;
    pages_->setCurrentIndex(index);
    switching_ = false;
}

QString TInsertTag::ActiveHelpKeyword() const {
    const int index = ActivePageIndex();
    // An index of -1, which a tab widget without tabs reports, gives an empty keyword.
    if (index < 0 || index >= static_cast<int>(catalogue_.size())) return {};
    return catalogue_[static_cast<std::size_t>(index)].HelpKeyword;
}

void TInsertTag::ApplyColors() {
    defaultColors_ = ThemeColors().Dark;
    // With the dark theme, link and background take the application palette's colours; otherwise
    // they are a fixed blue on white.
    linkColor_ = defaultColors_ ? QApplication::palette().color(QPalette::WindowText) : QColor(0, 102, 204);
    const QColor background = defaultColors_ ? QApplication::palette().color(QPalette::Window) : QColor(Qt::white);
    helpLink_->setText(QString("<a href=\"help\" style=\"color:%1\">%2</a>")
                           .arg(linkColor_.name(), Tr("inserttagu.lbllinktaghelp", "Tag documentation")));
    for (QScrollArea* scrollBox : scrollBoxes_) {
        QWidget* box = scrollBox->widget();
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, background);
        box->setPalette(palette);
        // Direct children are the page's entries and its "More" panel.
        for (QWidget* child : DirectChildWidgets(box)) {
            QPalette childPalette = child->palette();
            childPalette.setColor(QPalette::WindowText, linkColor_);
            childPalette.setColor(QPalette::Window, background);
            child->setPalette(childPalette);
        }
    }
}

void TInsertTag::SetFillPage(int page, QWidget* box, int top) {
    fillPage_ = page;
    fillBox_ = box;
    fillTop_ = top;
}

TBLabel* TInsertTag::AddTag(const TTagEntry& entry, int page, QWidget* box) {
    // Adding to a page or box other than the last one starts again at the top (y 0). OpenMore and
    // LoadFavorites call SetFillPage first when they need some other starting height.
    if (page != fillPage_ || box != fillBox_) SetFillPage(page, box, 0);
    // An entry without its own insert text inserts its plain text.
    auto* label = new TBLabel(entry.Caption(), entry.InsertText.isEmpty() ? entry.Text : entry.InsertText, box);
    label->setToolTip(entry.Hint);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, linkColor_);
    label->setPalette(palette);
    // Each entry is placed at the cursor, as wide as the box and kEntryHeight tall.
    label->setGeometry(0, fillTop_, box->width(), kEntryHeight);
    label->show();
    connect(label, &TBLabel::clicked, this, [this, label] { InsertTagClick(label); });
    fillTop_ += kEntryStep;
    return label;
}

void TInsertTag::AddGap() {
    fillTop_ += kGap;
}

void TInsertTag::AddMoreToggle(int page) {
    // The panel is placed last on the page, and fillTop_ does not move past it. It starts as tall
    // as one entry, which ToggleMore reads as closed.
    AddGap();
    QWidget* box = PageContent(page);
    // As a direct child of the page box, the panel widens with that box, and as a TPageBox it
    // widens its own entries in turn.
    auto* panel = new TPageBox(box);
    panel->setObjectName(kMorePanelName);
    panel->setGeometry(0, fillTop_, box->width(), kEntryHeight);
    // The toggle has empty insert text, which PreparePopup treats as no entry, so the popup offers
    // no favourite items on it.
    auto* toggle = new TBLabel("- " + Tr("lang.txtmore", "More") + " -", QString(), panel);
    toggle->setObjectName("lblMore");
    toggle->setGeometry(0, 0, panel->width(), kEntryHeight);
    connect(toggle, &TBLabel::clicked, this, [this, toggle] { ToggleMore(toggle); });
    panel->show();
}

// QRect::bottom() is one less than top + height. Entries at y 0 and 20, each 19 tall, give a
// bottom of 39.
void TInsertTag::GrowContent(QWidget* box) {
    int bottom = 0;
    for (QWidget* child : DirectChildWidgets(box))
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    box->setMinimumHeight(bottom);
    // A shorter page must shrink too, which the minimum alone does not do.
    if (QWidget* viewport = box->parentWidget()) box->resize(box->width(), std::max(bottom, viewport->height()));
}

// Only each page's own entries are measured, not those in "More" lists. The vertical scroll bar's
// width is added so the widest entry is not covered by it.
int TInsertTag::EntriesWidth() const {
    int widest = 0;
    for (int page = 0; page < int(scrollBoxes_.size()); ++page)
        for (const TBLabel* entry : PageEntries(page))
            widest = std::max(widest, entry->sizeHint().width());
    return widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

std::vector<TBLabel*> TInsertTag::PageEntries(int page) const {
    std::vector<TBLabel*> entries;
    for (QWidget* child : DirectChildWidgets(PageContent(page)))
        if (auto* entry = qobject_cast<TBLabel*>(child)) entries.push_back(entry);
    // Sorting by y gives screen order, which can differ from creation order. OpenMore takes the
    // spacing from the first two entries in this order.
    std::sort(entries.begin(), entries.end(), [](const TBLabel* a, const TBLabel* b) { return a->y() < b->y(); });
    return entries;
}

void TInsertTag::SetTargetEdit(QLineEdit* edit) {
    // The filter moves from the old field to the new one. The snapshot is cleared so that a
    // selection taken in the old field is never applied to the new one. The QPointer makes a
    // destroyed field read as null.
    if (targetEdit_) targetEdit_->removeEventFilter(this);
    targetEdit_ = edit;
    lostSelection_ = {};
    if (targetEdit_) targetEdit_->installEventFilter(this);
}

bool TInsertTag::eventFilter(QObject* watched, QEvent* event) {
    // Seen before the field handles the event, which is where it drops its selection. A field being destroyed
    // loses the focus too, when it is no longer a line edit.
    if (event->type() == QEvent::FocusOut) {
        const auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && edit == targetEdit_)
            lostSelection_ = {edit->text(), edit->cursorPosition(), edit->selectionStart(), edit->selectionLength()};
    }
    return QWidget::eventFilter(watched, event);
}

void TInsertTag::InsertTagClick(const TBLabel* entry) {
    if (!entry || !targetEdit_ || targetEdit_->isHidden()) return;
    QString text = targetEdit_->text();
    int position = targetEdit_->cursorPosition();
    int selected = 0;
    // A live selection takes precedence. The snapshot is used only while the field's text and
    // caret still match it. Example: in "ab cd" with "cd" selected (start 3, length 2, caret 5),
    // inserting "<Title>" gives "ab <Title>cd", caret 10, and setSelection(12, -2), which selects
    // "cd" again with the caret left at 10.
    if (targetEdit_->hasSelectedText()) {
        position = targetEdit_->selectionStart();
        selected = targetEdit_->selectionLength();
    } else if (lostSelection_.Length > 0 && lostSelection_.Text == text && lostSelection_.Cursor == position) {
        position = lostSelection_.Start;
        selected = lostSelection_.Length;
    }
    text.insert(position, entry->InsertText());
    // setText emits the field's change signal once, so the embedding window reacts as to typing.
    targetEdit_->setText(text);
    targetEdit_->setFocus();
    const int caret = position + static_cast<int>(entry->InsertText().size());
    // The selection moves along with the text after the tag; the caret stays right after the tag.
    if (selected > 0)
        targetEdit_->setSelection(caret + selected, -selected);
    else
        targetEdit_->setCursorPosition(caret);
    // The snapshot is used for one insertion only.
    lostSelection_ = {};
}

void TInsertTag::ToggleMore(QLabel* toggle) {
    auto* panel = qobject_cast<QFrame*>(toggle ? toggle->parentWidget() : nullptr);
    if (!panel) return;
    // The panel's height shows its state: a closed panel is one toggle tall. With a 19 px toggle
    // the limit is 34.2, so a 19 px panel opens, and an opened panel of at least 44 px closes.
    if (panel->height() < 1.8 * toggle->height()) {
        toggle->setText("- " + Tr("lang.txtless", "Less") + " -");
        OpenMore(panel, toggle);
    } else {
        toggle->setText("- " + Tr("lang.txtmore", "More") + " -");
        // Closing only shrinks the panel; its entries stay as children, clipped from view, and are
        // shown again on the next opening if the count check in OpenMore still holds.
        panel->resize(panel->width(), toggle->height());
        GrowContent(panel->parentWidget());
    }
}

void TInsertTag::OpenMore(QFrame* panel, QLabel* toggle) {
    QWidget* box = panel->parentWidget();
    int page = -1;
    // The page is found by matching the panel's parent box against each page's content. A panel
    // that is on no page does nothing.
    for (int index = 0; index < static_cast<int>(scrollBoxes_.size()); ++index)
        if (PageContent(index) == box) page = index;
    if (page < 0) return;
    const int bit = catalogue_[static_cast<std::size_t>(page)].MediaBit;
    QStringList captions;
    for (const TBLabel* entry : PageEntries(page))
        captions.append(entry->text());
    const std::size_t registered = TMetaDataDictionary::GetCategoryKeyNames(bit).size();
    // The page's own captions are passed to MoreTagTexts together with the category bit.
    const QStringList fresh = MoreTagTexts(bit, captions);
    const QList<QWidget*> held = DirectChildWidgets(panel);
    // An open panel holds the toggle plus one entry per key registered in the category. When the
    // count of children differs from that, the list is rebuilt; otherwise the entries from an
    // earlier opening are shown again.
    if (registered > 0 && static_cast<std::size_t>(held.size()) != registered + 1) {
        for (QWidget* child : held)
            if (child != toggle) Discard(child);
        // The list starts 3 px below the toggle.
        SetFillPage(page, panel, toggle->height() + 3);
        // The list follows the look of the page's own entries.
        const std::vector<TBLabel*> entries = PageEntries(page);
        // The spacing and height of the page's first two entries are copied; with fewer than two
        // entries the defaults of 20 and 19 apply.
        int step = kEntryStep, height = kEntryHeight;
        if (entries.size() >= 2) {
            step = entries[1]->y() - entries[0]->y();
            height = entries[0]->height();
        }
        for (const QString& text : fresh) {
            TBLabel* entry = AddTag({text, text, {}, {}}, page, panel);
            entry->setGeometry(0, entry->y(), panel->width(), height);
            // AddTag has already moved the cursor by kEntryStep. This adds the rest of the page's
            // step, for example 6 more for a step of 26.
            fillTop_ += step - kEntryStep;
        }
    } else if (registered == 0 && held.size() == 1) {
        QString text = Tr("inserttagu.nomoretagsdesc", "No more tags\r\nAdd files with additional metadata");
        auto* none = new QLabel(panel);
        none->setTextFormat(Qt::PlainText);
        none->setText(text.replace("\r\n", "\n"));
        none->setObjectName("lblNoMoreTags");
        none->setWordWrap(true);
        none->setGeometry(0, 20, panel->width(), 38);
        none->show();
    }
    // Toggle plus five entries makes six children, so the panel is 22 × 7 = 154 px tall. Toggle
    // plus notice makes 66 px, which covers the notice ending at y 58.
    panel->resize(panel->width(), kMorePanelStep * (static_cast<int>(DirectChildWidgets(panel).size()) + 1));
    GrowContent(box);
    if (catalogue_[static_cast<std::size_t>(page)].SheetName != "tsDocument") {
        QScrollBar* bar = scrollBoxes_[static_cast<std::size_t>(page)]->verticalScrollBar();
        // Scrolls half a viewport down so that the opened list comes into view; QScrollBar clamps
        // the value to its maximum.
        bar->setValue(bar->value() + scrollBoxes_[static_cast<std::size_t>(page)]->height() / 2);
    }
}

void TInsertTag::LoadFavorites() {
    QWidget* box = PageContent(kFavouritesPage);
    const QList<QWidget*> old = DirectChildWidgets(box);
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        Discard(*it);
    SetFillPage(kFavouritesPage, box, 0);
    // Each stored favourite becomes one entry whose caption and insert text are both the stored
    // string.
    for (const std::string& text : Config().FavouriteTags)
        AddTag({Q(text), Q(text), {}, {}}, kFavouritesPage, box);
    GrowContent(box);
    const bool any = !Config().FavouriteTags.empty();
    switching_ = true;
    // Leaves the favourites page before its tab is hidden. switching_ keeps this change, and any
    // change setTabVisible causes, from overwriting the stored last page.
    if (ActivePageIndex() == kFavouritesPage && !any) pages_->setCurrentIndex(kDefaultPage);
    pages_->setTabVisible(kFavouritesPage, any);
    switching_ = false;
    // The tabs' width changed with them; the list of pages learns of it only here.
    pageChooser_->Update();
}

QMenu* TInsertTag::PreparePopup(TBLabel* entry) {
    if (entry && entry->InsertText().isEmpty()) entry = nullptr;
    popupEntry_ = entry;
    const bool onFavourites = ActivePageIndex() == kFavouritesPage;
    const auto& favourites = Config().FavouriteTags;
    // Help is hidden on the favourites page whether or not the menu opened on an entry.
    help_->setVisible(!onFavourites);
    // Adding is offered only for an entry that is not already a favourite, compared by its insert
    // text.
    addToFav_->setVisible(entry && !onFavourites &&
                          std::find(favourites.begin(), favourites.end(), S(entry->InsertText())) == favourites.end());
    removeFromFav_->setVisible(entry && onFavourites);
    move_->menuAction()->setVisible(entry && onFavourites);
    return popup_;
}

void TInsertTag::contextMenuEvent(QContextMenuEvent* event) {
    // childAt finds the deepest widget, so entries inside a "More" panel are found as well. A
    // click on empty space gives null, and the menu then shows no entry items.
    auto* entry = qobject_cast<TBLabel*>(childAt(mapFromGlobal(event->globalPos())));
    // exec blocks until the menu closes, so the chosen action runs while popupEntry_ still points
    // at this entry.
    PreparePopup(entry)->exec(event->globalPos());
    event->accept();
}

void TInsertTag::AddToFavorites(const TBLabel* entry) {
    if (!entry) return;
    AddFavourite(Config().FavouriteTags, S(entry->InsertText()));
    // LoadFavorites discards the old favourite entries with deleteLater, so the entry that opened
    // the menu stays alive until the current event is done.
    LoadFavorites();
}

void TInsertTag::RemoveFromFavorites(const TBLabel* entry) {
    if (!entry) return;
    RemoveFavourite(Config().FavouriteTags, S(entry->InsertText()));
    LoadFavorites();
}

void TInsertTag::MoveFavorite(const TBLabel* entry, TFavouriteMove move) {
    if (!entry) return;
    MoveFavourite(Config().FavouriteTags, S(entry->InsertText()), move);
    LoadFavorites();
}

void TInsertTag::RestoreLastPage() {
    int index = Config().InsertTagPageIndex;
    // Falls back to the default page when the favourites tab is hidden. The range check ignores a
    // stored index that no longer names a tab.
    if (index == kFavouritesPage && !pages_->isTabVisible(kFavouritesPage)) index = kDefaultPage;
    if (index >= 0 && index < pages_->count()) SetActivePageIndex(index);
}

void TInsertTag::PageChanged(int index) {
    // Stores only page changes that the picker did not make itself.
    if (!switching_) Config().InsertTagPageIndex = index;
}

void TInsertTag::ShowHelp() {
    const QString keyword = ActiveHelpKeyword();
    // A page without a help keyword opens nothing.
    if (!keyword.isEmpty()) TAppGuiHelper::OpenUserGuide(keyword);
}

} // namespace qorv
