// The method-list files of the main window: loading, appending and saving ".qorv" files with the run settings
// they hold, the recent lists in the load button's menu, and the method panel's title row that names the
// current file and holds the load and save buttons.
#pragma once

#include "core/FileOperations.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace qorv {

class TMethodPanel;
class TNameCollisionRule;

// What the method-list files ask of the window: the methods, and the run settings a file holds beside them.
class TMethodFilesHost {
public:
    virtual ~TMethodFilesHost() = default;
    virtual TMethodPanel& FileMethods() = 0;
    virtual TBatchMode FileBatchMode() const = 0;
    virtual const std::string& FileOutputFolder() const = 0;
    virtual const TNameCollisionRule* FileCollisionRule() const = 0;
    // A loaded file's run settings: the output folder and the batch mode, the pair renaming switch, then the
    // collision rule when the file has one.
    virtual void TakeFileSettings(const std::string& outputFolder, TBatchMode mode, bool pairRename,
                                  const TNameCollisionRule* rule) = 0;
    // A file that could not be read has already cost the methods; the window must still run with a rule.
    virtual void ResetCollisionRule() = 0;
    // How a file's Script methods are loaded: 1 as stored, 0 inactive, 2 not at all.
    virtual int AskScriptLoadState() = 0;
    // A change of the methods that the automatic test follows.
    virtual void MarkChanged() = 0;
};

class TMethodListFiles final : public QWidget {
    Q_OBJECT

public:
    // The title row, in `parent` (the methods page).
    TMethodListFiles(TMethodFilesHost& host, QWidget* parent);

    // Replaces the methods and the run settings by the file's. `fromUser` (a file the user chose, a recent
    // entry, the command line) asks how Script methods are loaded and puts the file on the recent list.
    void LoadMethodListFile(const QString& fileName, bool fromUser);
    // Inserts the file's methods from `position` on (-1: after the last); the window keeps its run settings.
    void AppendMethodList(const QString& fileName, int position);
    void AppendMethodListFile(int position);
    // The loader's warnings about skipped methods, in one warning message; nothing when there are none.
    void ShowSkippedMethods(const std::vector<std::string>& warnings);
    void SaveMethodListFile(const QString& fileName, bool addToRecent);
    void AddRecentMethodList(const QString& fileName);
    // The file named in the title; empty for none.
    void SetCurrentMethodListFile(const QString& fileName);
    const QString& CurrentMethodListFile() const { return currentFile_; }
    // True when the method list holds methods that differ from the list last loaded (the last-used list at start
    // included) or saved by the user.
    bool MethodListChanged() const;
    void OpenRecentMethodList(const QString& fileName);
    void LoadMethodListCommand();
    void SaveMethodListCommand();
    void SaveMethodListOverwriteCommand();

    QToolButton* LoadButton() const { return loadButton_; }
    QToolButton* SaveButton() const { return saveButton_; }
    // The load button's menu: pressing the button shows at most 6 recent lists and "More"; "More" drops it
    // down again with every recent list and "Clear recently opened...".
    QMenu* LoadMenu() const { return loadMenu_; }

private:
    void PressLoadButton();
    void FillLoadMenu();
    void FillSaveMenu();
    void ShowAllRecentMethodLists();
    void ClearRecentMethodListsCommand();

    TMethodFilesHost& host_;
    QString currentFile_;
    // The methods as last loaded or saved (MethodListSnapshot), for MethodListChanged.
    std::string savedMethods_;
    QLabel* title_ = nullptr;
    QString titleCaption_;
    QToolButton* loadButton_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QMenu* loadMenu_ = nullptr;
    QMenu* saveMenu_ = nullptr;
    QList<QAction*> recentActions_;
    QAction* moreRecentAction_ = nullptr;
    QAction* clearRecentAction_ = nullptr;
    // Set by "More": the next drop-down keeps every recent list shown.
    bool showAllRecentNext_ = false;
    QAction* saveOverwriteAction_ = nullptr;
    QAction* recentSeparatorTop_ = nullptr;
    QAction* recentSeparatorBottom_ = nullptr;
};

} // namespace qorv
