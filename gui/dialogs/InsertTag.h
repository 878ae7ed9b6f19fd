// The tag picker: the tags of the tag language as clickable entries on pages, a click inserting the entry at
// the caret of one target field, with a page of the user's favourite entries.
#pragma once

#include "gui/core/TagCatalogue.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace qorv {

// One clickable entry of the picker.
class TTagPageChooser;

class TBLabel final : public QLabel {
    Q_OBJECT

public:
    TBLabel(const QString& caption, QString insertText, QWidget* parent);
    const QString& InsertText() const { return insertText_; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString insertText_;
};

class TInsertTag final : public QWidget {
    Q_OBJECT

public:
    explicit TInsertTag(QWidget* parent);

    // The field that clicks insert into; none (or a hidden one) makes clicks do nothing.
    void SetTargetEdit(QLineEdit* edit);

    QTabWidget* Pages() const { return pages_; }
    int ActivePageIndex() const;
    // Makes a page active without storing it as the last used page.
    void SetActivePageIndex(int index);
    // The help keyword of the active page.
    QString ActiveHelpKeyword() const;

    // Link and page colours from the current theme, on every page and entry.
    void ApplyColors();

    // Inserts the entry's text at the caret of the target field, as if typed there; before a selection, which
    // stays as it was.
    void InsertTagClick(const TBLabel* entry);
    // Opens or closes the "More" list whose toggle is `toggle`.
    void ToggleMore(QLabel* toggle);
    // Rebuilds the favourites page from "fav_tags" and shows its tab only when it holds entries.
    void LoadFavorites();

    // The popup menu as it would open on `entry` (null: not opened on an entry), its items shown or hidden.
    QMenu* PreparePopup(TBLabel* entry);
    void AddToFavorites(const TBLabel* entry);
    void RemoveFromFavorites(const TBLabel* entry);
    void MoveFavorite(const TBLabel* entry, TFavouriteMove move);

    // The entries on a page's own scroll box, "More" lists not included.
    std::vector<TBLabel*> PageEntries(int page) const;
    // The width that shows the widest entry of any page whole beside the pages' scroll bar.
    int EntriesWidth() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPageBox;

    QWidget* PageContent(int page) const;
    TBLabel* AddTag(const TTagEntry& entry, int page, QWidget* box);
    void AddGap();
    void AddMoreToggle(int page);
    void SetFillPage(int page, QWidget* box, int top);
    void GrowContent(QWidget* box);
    void OpenMore(QFrame* panel, QLabel* toggle);
    void RestoreLastPage();
    void PageChanged(int index);
    void ShowHelp();

    std::vector<TTagPage> catalogue_;
    QTabWidget* pages_ = nullptr;
    TTagPageChooser* pageChooser_ = nullptr;
    std::vector<QScrollArea*> scrollBoxes_;
    QLabel* helpLink_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* help_ = nullptr;
    QAction* addToFav_ = nullptr;
    QAction* removeFromFav_ = nullptr;
    QMenu* move_ = nullptr;
    TBLabel* popupEntry_ = nullptr;
    QTimer* restoreTimer_ = nullptr;
    QPointer<QLineEdit> targetEdit_;
    // The target field as it was when it last lost the focus. A click on an entry takes the focus first, and the
    // field drops its selection on the way; while its text and caret are still as they were then, the selection
    // counts as the user left it.
    struct TLostSelection {
        QString Text;
        int Cursor = -1;
        int Start = 0;
        int Length = 0;
    };
    TLostSelection lostSelection_;
    QColor linkColor_;
    bool defaultColors_ = true;
    // Set while the picker itself switches pages, so that only the user's choice is remembered.
    bool switching_ = false;
    // Where entries are being added: the page, the box that holds them and the top of the next one. Each
    // picker fills its own pages, so this lives with the picker.
    int fillPage_ = -1;
    QWidget* fillBox_ = nullptr;
    int fillTop_ = 0;
};

} // namespace qorv
