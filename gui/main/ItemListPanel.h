// The main window's item list: the grid over the current list, the search bar below it, the list and column
// popups with their commands (mark, select, sort, copy, remove, move, columns, override a new name), and the
// roads by which files and folders enter the list (AddFiles and the add, load and export commands). It knows
// the window only through TItemListHost.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;

namespace qorv {

class TBatchList;
class TColumn;
struct TCsvNamePairs;
struct TListingReport;
class TItemGridView;
class TListGuard;
class TProgressAdd;
class TRenInfo;
class TRunContext;

// What the item list asks of the window it stands in.
class TItemListHost {
public:
    virtual ~TItemListHost() = default;
    // The list shown, and whether it holds files (else folders).
    virtual TBatchList& ListItems() = 0;
    virtual bool ListHoldsFiles() const = 0;
    // The run state that tag patterns of the list's commands are evaluated in.
    virtual TRunContext& ListContext() = 0;
    // A window command the list's menus show or follow ("add_files", "list_top", "pair_renaming", "thumbnails").
    virtual QAction* Command(const QString& id) const = 0;
    // A change of the items' names or order that the automatic test follows, after a moment.
    virtual void MarkChanged() = 0;
    // Repaints the rows and tests the names again (see TRunController::RefreshRows).
    virtual void RefreshRows(bool force, bool debounce, int firstRow, int lastRow) = 0;
    virtual void UpdateStatusCounts() = 0;
    // What every change of the list asks first while a run may read it.
    virtual TListGuard& ListGuard() = 0;
};

class TItemListPanel final : public QWidget {
    Q_OBJECT

public:
    // Set on the list popup's entries that run a host command under a caption of their own: the command's id.
    static constexpr const char* kMirroredCommandProperty = "mirroredCommand";

    TItemListPanel(TItemListHost& host, QWidget* parent);
    ~TItemListPanel() override;

    TItemGridView& Grid() const { return *grid_; }
    // The grid's current item; null for none.
    TRenInfo* CurrentItem() const;
    // The item of the current list with that id; null when it is not there (any more).
    TRenInfo* ItemById(std::uint64_t id) const;

    // ---- adding items ----
    // Adds the names (files or folders, as the list holds) and reads their facts; more than the list's limit
    // are refused, duplicates counted and told.
    void AddFiles(const QStringList& names);
    void AnalyzeItems(int first, int last);
    void AddFolderFiles(const QStringList& folders, bool includeSubfolders, const QString& masks, const QString& regex,
                        bool notMatching);
    void AddFolderItems(const QStringList& folders, bool addRootFolders, bool addSubfolders);
    // Tests only: stands in, while the two above list folders, for a folder the user may not read (see
    // TListingReport::ReadFault). Empty: never.
    std::function<int(const std::string& folder)> FolderReadFault;
    void ClearItems();
    // True while an add or an analysis pumps events.
    bool Adding() const { return adding_; }
    void AddFilesCommand();
    void AddFoldersCommand();
    void LoadListCommand();
    void ExportListCommand();
    // Puts the listed items named by the pairs first, in the pairs' order; the new names of those items.
    QStringList MoveCsvItemsToFront(const TCsvNamePairs& pairs);

    // ---- list commands ----
    // The popups and their commands; once the window's commands are connected.
    void BuildListCommands();
    QMenu* ListPopup() const { return listPopup_; }
    QMenu* ColumnPopup() const { return columnPopup_; }
    // A command of the list popups by its object name ("mniMarkAll"); null when there is none.
    QAction* ListAction(const QString& name) const;
    void SelectionChanged();
    void InverseMarks();
    void MarkByPattern(bool unmark, bool notMatching, const QString& caption);
    void RemoveByPatternCommand();
    void SortByPatternCommand();
    void RandomizeSorting();
    void FillSortByColumnMenu();
    void FillColumnPopup();
    void ToggleColumn(const TColumn& column, bool add);
    void OpenContainingFolder();
    void OverrideNewNameCommand();
    void TogglePairRenaming();
    void ShowPairRenaming();
    void ToggleSearchBar();
    void CloseSearchBar();
    // Finds the next match below the last one; false (and "No more results") when there is none.
    bool SearchNext();
    QWidget* SearchBar() const { return searchBar_; }
    QLineEdit* SearchEdit() const { return searchEdit_; }
    // Shows an item's folder in the file manager; tests replace it.
    static std::function<void(const QString& path)> FolderOpener;

signals:
    // The grid's current item changed, or the list under it.
    void selectionChanged();
    // The column popup's "More...".
    void moreColumnsRequested();
    // An add begins (before the list changes) and has ended (cancelled or not).
    void addStarted();
    void addEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildSearchBar();
    bool SearchEditKey(QKeyEvent* key);
    // Asks for a pattern in the text field value dialog; with `regularExpression` the dialog offers the switch.
    std::optional<QString> AskPattern(const QString& caption, const QString& value, bool* regularExpression);
    bool PumpEvents();

    TItemListHost& host_;
    TItemGridView* grid_ = nullptr;
    // Set while an add or an analysis pumps events.
    bool adding_ = false;
    bool addCancel_ = false;
    bool addDirOpen_ = false;
    QPointer<TProgressAdd> progress_;
    QMenu* listPopup_ = nullptr;
    QMenu* columnPopup_ = nullptr;
    QMenu* sortByColumnMenu_ = nullptr;
    std::map<QString, QAction*> listActions_;
    QWidget* searchBar_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QComboBox* searchColumn_ = nullptr;
    QLabel* searchNoResults_ = nullptr;
    int searchPosition_ = -1;
};

} // namespace qorv
