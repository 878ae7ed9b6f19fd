// The main window: it owns the two item lists (files and folders), the method list, the output folder, the
// name-collision rule and the batch mode, shows the current list in the item grid, and starts every run.
// This file holds the state the window's parts share; the parts live in QorvMain*.cpp by what they do
// (life cycle, adding items, layout and menus, runs).
#pragma once

#include "core/BatchList.h"
#include "core/RunContext.h"
#include "gui/core/HandOverCodec.h"
#include "gui/core/ProgramVersion.h"
#include "gui/dialogs/AddFolderChoiceDialog.h"
#include "gui/dialogs/SettingsDialog.h"
#include "gui/main/ItemListPanel.h"
#include "gui/main/LeftPanelPages.h"
#include "gui/main/MethodListFiles.h"
#include "gui/main/MethodPanel.h"
#include "gui/main/RunController.h"
#include "methods/MethodPersist.h"
#include "methods/NameCollision.h"
#include "methods/OutputFolder.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace qorv {

class TCommandPaletteBar;

class TBatchResultFrame;
struct TCsvNamePairs;
class TErrorsFrame;
class TFolderPanel;
class TfrmItemDetails;
class TfrmItemPreview;
class TItemGridView;
class TToolStrip;
class TUpdateChecker;

// "Quorvane 4.19".
QString ProgramTitle();

// Raised out of the window's creation when the first-use dialog was closed without OK: the program ends there,
// without a message and without writing anything.
class EStartDeclined final : public std::runtime_error {
public:
    EStartDeclined() : std::runtime_error("The terms of use were not accepted") {}
};

class TQorvMain final : public QMainWindow,
                        public TSettingsDialog::TSavingOwner,
                        private TMethodFilesHost,
                        private TRunHost,
                        private TItemListHost,
                        private TLeftPagesHost {
    Q_OBJECT

public:
    // What start-up asks the user, replaceable so that tests answer in code. Each returns true for OK.
    struct TStartupDialogs {
        // The first-use dialog, when it is due; OK records the acceptance.
        std::function<bool(QWidget* owner)> AcceptTerms;
        std::function<bool(QWidget* owner)> ChooseLanguage;
        // How dropped or handed-over folders are added; nothing for Cancel.
        std::function<std::optional<TFolderAddChoice>(QWidget* owner)> ChooseFolderAdd;
        // How a loaded list's Script methods are taken: 1 as stored, 0 inactive, 2 not at all.
        std::function<int(QWidget* owner)> AskScriptState;
    };

    // Runs the window's creation steps. `arguments` are the command-line parameters (without the program).
    explicit TQorvMain(QStringList arguments = {}, TStartupDialogs dialogs = {});
    ~TQorvMain() override;

    // ---- the state other parts of the program read ----
    TBatchList& CurrentList() { return *currentList_; }
    bool FileMode() const { return fileMode_; }
    TItemGridView& Grid() { return *grid_; }
    TMethodPanel& MethodPanel() { return *methodPanel_; }
    int BatchMode() const { return batchMode_; }
    TNameCollisionRule& CollisionRule() { return *collisionRule_; }
    // The action of a command of the registry (gui/core/CommandRegistry); nullptr for an unknown id.
    QAction* Action(const QString& id) const;
    // The texts of the status bar, for tests: item count, errors, status.
    QStringList StatusTexts() const;
    // True when the settings and the method list are not to be written at close ("Clear settings").
    bool NoSaveOnClose = false;
    void SetNoSaveOnClose(bool noSave) override { NoSaveOnClose = noSave; }

    // ---- adding items (the item list's, gui/main/ItemListPanel.h) ----
    TItemListPanel& ItemList() { return *itemList_; }
    void AddFiles(const QStringList& names) { itemList_->AddFiles(names); }
    void AddDroppedPaths(const QStringList& files, const QStringList& folders);
    // The order in which paths that arrive together are added, files and folders each on their own.
    enum class TPathOrder {
        Given,       // the command line: as typed, so counters number the items as given
        Sorted,      // another start's hand-over: sorted as text, letter case aside
        DropSetting, // a drop: by natural order with "main.dragdrop.sort" on, else as dropped
    };
    // Paths dropped, handed over by another instance or given on the command line: existing files and folders
    // are added in that order, others dropped; while a run or an add is under way they wait until it ends.
    void TakeHandedOverPaths(const QStringList& paths, TPathOrder order);
    // What another start of the program hands over: a ".qorv" file in first place is loaded as the method
    // list (after asking, when the current list has changes no file holds), the other paths are taken sorted
    // (TPathOrder::Sorted). From the file managers' entry every path is taken so, method lists too.
    void TakeHandOver(const QStringList& paths, THandOverOrigin origin = THandOverOrigin::CommandLine);

    // ---- runs (the run controller's, gui/main/RunController.h) ----
    TRunController& Runs() { return *runs_; }
    void RunBatch(bool testOnly);
    void StartBatch();
    void MarkChanged() override;
    void RefreshRows(bool force, bool debounce, int firstRow, int lastRow) override;
    void SetFileMode(bool files);
    void UpdateBatchModeControls();
    // UpdateStatusCounts once the current event has been handled, however many changes it made.
    void ScheduleStatusCounts();
    void UpdateStatusCounts() override;

    // ---- after a run
    void ShowLastResultPanel(bool show);
    void ShowErrorsPanel(bool show);
    // A new result panel for the lists of the last real run, in this order.
    void ShowBatchResult(const QStringList& successful, const QStringList& failed, const QStringList& allItems,
                         const QStringList& unchanged);
    void RemoveCheckedItems() override;
    void AutoSizeResultColumns() override;
    void SetStatusText(const QString& text) override;
    // Everything of the window but its own dialogs takes input or not (a real run's progress and summary).
    void SetInputEnabled(bool enabled) override;
    bool InputEnabled() const;
    bool LastResultPanelShown() const;
    bool ErrorsPanelShown() const;

    // ---- layout and settings ----
    void ApplySettings();
    // The settings dialog; after its OK the window takes the new settings and analyses the items again
    // (QorvMainSettings.cpp).
    void OpenSettings();
    void LayoutMenus();
    void PlaceMenu();
    // ---- the left panel's pages (gui/main/LeftPanelPages.h) ----
    TLeftPanelPages& LeftPages() { return *leftPages_; }
    TFolderPanel& FolderPanel() { return *folderPanel_; }
    // The item of the current list with that id; null when it is not there (any more).
    TRenInfo* ItemById(std::uint64_t id) const override { return itemList_->ItemById(id); }

    // ---- tool dialogs (QorvMainToolDialogs.cpp) ----
    // The column chooser for the grid's columns of the current mode.
    void MoreColumnsCommand();
    // The command-line builder.
    void CommandLineCommand();

    // ---- metadata commands (QorvMainMetadata.cpp) ----
    // The metadata batch writer on the current list.
    void OpenMetadataWriter();
    // The GPS values dialog on the current list; after OK the items are read again and tested.
    void OpenGpsValues();

    // ---- the command palette above the list (gui/main/CommandPaletteBar.h) ----
    TCommandPaletteBar& CommandPalette() const { return *palette_; }

    // ---- method-list files (gui/main/MethodListFiles.h) ----
    TMethodListFiles& MethodFiles() const { return *methodFiles_; }
    // The command line's and a hand-over's list: see TMethodListFiles::LoadMethodListFile.
    void LoadMethodListFile(const QString& fileName, bool fromUser);

    // ---- CSV imports (QorvMainImports.cpp) ----
    // Adds the checked files of a names CSV and a List method that gives them the new names.
    void ImportFilesCsvCommand();
    // Stores a CSV file's rows on the items, by position, for the <Csv:X> tag.
    void ImportCsvDataCommand();

    // ---- small dialogs (QorvMainSmallDialogs.cpp) and the update check (gui/main/UpdateChecker.h) ----
    // Edits the collision rule in its dialog; OK sets the tool panel's controls, which then make the rule.
    void NameCollisionRuleCommand();
    void AboutCommand();
    TUpdateChecker& Updates() const { return *updates_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Creation and life cycle (QorvMain.cpp).
    void RunStartupChecks();
    void ImportOldSettings();
    void FirstShow();
    void StartupTimerTimer();
    void SaveOnClose();
    void CommandLine(QStringList arguments);

    // Layout (QorvMainLayout.cpp).
    void BuildActions();
    void BuildWidgets();
    QWidget* BuildToolArea();
    QWidget* BuildLeftPanel();
    void RefreshColors();
    void ConnectActions();
    void ConnectImportCommands();

    // Metadata commands (QorvMainMetadata.cpp).
    void ConnectMetadataCommands();

    // The left panel's pages and the item list (QorvMainItemPanels.cpp).
    void ConnectItemPanels();
    TRenInfo* CurrentItem() const override { return itemList_->CurrentItem(); }

    // Runs (QorvMainRuns.cpp).
    void BatchModeSelected(int index);
    void CollisionRuleSelected(int index);
    void AutoTestToggled(bool on);
    // What the run controller asks of the window.
    QWidget& RunOwner() override { return *this; }
    TBatchList& RunItems() override { return *currentList_; }
    bool RunOnFiles() const override { return fileMode_; }
    void PrepareRun(TBatchRunner& runner) override;
    void RunEnded() override;
    int ActiveMethodCount() const override;
    bool RenamesWithoutMethods() const override;
    int CheckedErrorCount() const override { return errorCount_; }
    std::vector<std::pair<QString, QString>> RunSettingRows() const override;
    bool AutoTest() const override;
    void RepaintItems() override;
    void AddItems(const QStringList& paths) override { AddFiles(paths); }
    std::unique_ptr<TRunController> runs_ = std::make_unique<TRunController>(static_cast<TRunHost&>(*this));

    // The method panel and what the method-list files ask of the window (QorvMainMethods.cpp).
    QWidget* BuildMethodPanel(QWidget* parent);
    TMethodPanel& FileMethods() override { return *methodPanel_; }
    TBatchMode FileBatchMode() const override { return static_cast<TBatchMode>(batchMode_); }
    const std::string& FileOutputFolder() const override;
    const TNameCollisionRule* FileCollisionRule() const override;
    void TakeFileSettings(const std::string& outputFolder, TBatchMode mode, bool pairRename,
                          const TNameCollisionRule* rule) override;
    void ResetCollisionRule() override { SelectCollisionRow(0); }
    // How a file's Script methods are loaded: 1 as stored, 0 inactive, 2 not at all.
    int AskScriptLoadState() override;
    TMethodListFiles* methodFiles_ = nullptr;

    // Small dialogs (QorvMainSmallDialogs.cpp).
    void ConnectSmallDialogs();
    // The tool panel's rule row and values, as a loaded list or the rule dialog gives them.
    void SetCollisionControls(int row, const QString& separator, const QString& pattern, const QString& start);
    TUpdateChecker* updates_ = nullptr;

    // Adding (QorvMainItems.cpp).
    void TakePendingPaths();
    // What the item list asks of the window.
    TBatchList& ListItems() override { return *currentList_; }
    bool ListHoldsFiles() const override { return fileMode_; }
    TRunContext& ListContext() override { return context_; }
    QAction* Command(const QString& id) const override { return Action(id); }
    TListGuard& ListGuard() override { return runs_->ListGuard(); }
    TItemListPanel* itemList_ = nullptr;

    std::unique_ptr<TBatchList> fileList_ = std::make_unique<TBatchList>();
    std::unique_ptr<TBatchList> folderList_ = std::make_unique<TBatchList>();
    TBatchList* currentList_ = fileList_.get();
    bool fileMode_ = true;
    TRunContext context_;
    TMethodPanel* methodPanel_ = nullptr;
    std::unique_ptr<TBatchMethodOutputFolder> outputFolder_;
    std::unique_ptr<TNameCollisionRule> collisionRule_;
    std::unique_ptr<TNameCollisionRuleManager> ruleManager_;
    int batchMode_ = 0;
    // Hand-overs arriving while a run or an add is under way wait here.
    QList<std::pair<QStringList, TPathOrder>> pendingPaths_;
    // A method list was opened from the command line or another start's hand-over: the start-up timer keeps it.
    bool methodListFromCommandLine_ = false;
    // The previous major version's settings found at start, and their version ("3.88").
    bool legacyFound_ = false;
    std::string legacyVersion_;
    bool firstShowDone_ = false;
    QStringList arguments_;
    TStartupDialogs dialogs_;

    QTimer startupTimer_;
    std::map<QString, QAction*> actions_;

    // The item list's grid.
    TItemGridView* grid_ = nullptr;
    TToolStrip* toolStrip_ = nullptr;
    QWidget* listMenu_ = nullptr;      // the tool strip (pnlListMenu)
    QWidget* smallMenu_ = nullptr;     // the strip's collapsed menu of "supercompact"
    QVBoxLayout* windowTop_ = nullptr; // where the tool area stands at "top"
    QVBoxLayout* listTop_ = nullptr;   // where it stands at "list"
    QWidget* listArea_ = nullptr;      // Panel3
    QSplitter* splitter_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    TLeftPanelPages* leftPages_ = nullptr;
    // The left pages' folder panel.
    TFolderPanel* folderPanel_ = nullptr;
    TCommandPaletteBar* palette_ = nullptr;
    // Selects the collision rule's row, making the rule again also when the row stays.
    void SelectCollisionRow(int row);
    bool statusCountsPending_ = false;
    QFrame* gettingStarted_ = nullptr;
    QLabel* statusItems_ = nullptr;
    QLabel* statusErrors_ = nullptr;
    QLabel* statusStatus_ = nullptr;
    int errorCount_ = 0;
};

} // namespace qorv
