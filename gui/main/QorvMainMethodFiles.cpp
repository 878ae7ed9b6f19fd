// Method-list files in the main window: loading, appending and saving ".qorv" files, the recent lists in the
// load button's menu, and the method panel's title that names the current file.
#include "gui/main/QorvMain.h"
#include "gui/main/ToolStrip.h"

#include "core/Config.h"
#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/LoadScriptWindow.h"
#include "gui/main/ElidedLabel.h"
#include "gui/main/ThemeIcons.h"
#include "methods/Script.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace qorv {

namespace {

// AddRecentMethodList trims the recent list to this many paths after putting the newest first, so
// the oldest entries fall off the end.
constexpr std::size_t kMaxRecentMethodLists = 20;
// While the "More" entry is visible, FillLoadMethodsMenu shows at most this many recent lists;
// with 10 stored, 6 are shown until "More" is chosen.
constexpr int kRecentShownBeforeMore = 6;
// LoadMethodListFile warns and cuts a loaded list down to this many methods.
constexpr std::size_t kMaxLoadedMethods = 500;

// Two filter entries joined by ";;": method-list files by their ".qorv" extension, then every
// file.
QString MethodListFilter() {
    return Tr("lang.txtmethodlist", "Method list") + " (*.qorv);;" + Tr("lang.txtall", "All") + " (*)";
}

// True when at least one method is both active and a Script method; inactive Script methods never
// trigger the Script question.
bool HoldsActiveScript(const TBatchMethodPersist::TMethods& methods) {
    return std::any_of(methods.begin(), methods.end(), [](const std::unique_ptr<TBatchMethod>& method) {
        return method->Active && dynamic_cast<const TBatchMethodScript*>(method.get()) != nullptr;
    });
}

// Applies the answer of the Script question: 1 keeps a Script method as stored, 0 switches it off, 2 drops it.
void ApplyScriptLoadState(TBatchMethodPersist::TMethods& methods, int state) {
    // The iterator is advanced by hand because erase already returns the next element;
    // incrementing after an erase as well would skip a method.
    for (auto it = methods.begin(); it != methods.end();) {
        if (!dynamic_cast<const TBatchMethodScript*>(it->get())) {
            ++it;
        } else if (state == 2) {
            it = methods.erase(it);
        } else {
            if (state == 0) (*it)->Active = false;
            ++it;
        }
    }
}

// A method-list button of the panel's title row with its drop-down menu. Images only where the desktop has
// them: the title beside the buttons needs the narrow panel's room.
QToolButton* MakeMethodListButton(QWidget* row, const char* name, const QString& text, const char* icon,
                                  QToolButton::ToolButtonPopupMode mode, const char* menuName) {
    // The button belongs to the row and the menu to the button, so the row's widget tree owns
    // both.
    auto* button = new QToolButton(row);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setIcon(TThemeIcons::ThemeIcon(icon));
    button->setAutoRaise(true);
    // The style is set only when the theme supplied an image; without one the button keeps its
    // default style.
    if (!button->icon().isNull()) button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setPopupMode(mode);
    auto* menu = new QMenu(button);
    menu->setObjectName(menuName);
    button->setMenu(menu);
    // Expects the row to have a layout already; BuildMethodListTitle gives it a QHBoxLayout before
    // any button is made.
    row->layout()->addWidget(button);
    return button;
}

// The methods' stored forms, one line each: two lists that save alike are alike.
std::string MethodListSnapshot(const std::vector<TBatchMethod*>& methods) {
    // MethodListChanged compares the result with savedMethodList_, so any change in a method's
    // stored form counts as a change to the list.
    std::string text;
    // dump(-1) writes compact one-line JSON, and the replace handler substitutes bad UTF-8 instead
    // of throwing, so taking a snapshot does not fail on odd text.
    for (const TBatchMethod* method : methods)
        text += method->SaveToJSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    return text;
}

// A hand-over that arrives during a run or an add is looked at again this much later.
constexpr int kHandOverRetryMs = 100;

} // namespace

// Builds the method panel's title row: an eliding label that stretches, followed by the load and
// save buttons.
QWidget* TQorvMain::BuildMethodListTitle(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* title = new TElidedLabel(row);
    title->SetFullText(Tr("lang.lblrenamingmethods", "Renaming methods"));
    // Kept so SetCurrentMethodListFile can add the current file's name to this label; that method
    // casts it back to TElidedLabel.
    methodListTitle_ = title;
    methodListTitle_->setObjectName("lblRenamingMethods");
    layout->addWidget(methodListTitle_, 1);

    // InstantPopup opens the menu on press, so this button has no click action of its own.
    loadMethodsButton_ =
        MakeMethodListButton(row, "mniBatchMethodsLoad", Tr("lang.mnibatchmethodsload", "Load Method List"),
                             "document-open", QToolButton::InstantPopup, "PopupMethodsLoad");
    loadMethodsMenu_ = loadMethodsButton_->menu();
    loadMethodsMenu_->addAction(Tr("lang.mnimethodlistload", "Load method list..."), this,
                                &TQorvMain::LoadMethodListCommand);
    loadMethodsMenu_->addAction(Tr("lang.mnimethodlistappendtop", "Add methods to top..."), this,
                                [this] { AppendMethodListFile(0); });
    loadMethodsMenu_->addAction(Tr("lang.mnimethodlistappendbottom", "Add methods to bottom..."), this,
                                [this] { AppendMethodListFile(-1); });
    // The two separators bracket the recent-file entries that FillLoadMethodsMenu inserts before
    // the bottom one each time the menu opens.
    recentSeparatorTop_ = loadMethodsMenu_->addSeparator();
    recentSeparatorBottom_ = loadMethodsMenu_->addSeparator();
    moreRecentAction_ = loadMethodsMenu_->addAction(Tr("lang.mnimethodslistmorerecent", "More"), this,
                                                    &TQorvMain::ShowAllRecentMethodLists);
    clearRecentAction_ = loadMethodsMenu_->addAction(Tr("lang.mnimethodsclearrecent", "Clear recently opened..."), this,
                                                     &TQorvMain::ClearRecentMethodListsCommand);
    // The recent entries are rebuilt on every opening, so they follow Config().RecentMethods as it
    // is at that moment.
    connect(loadMethodsMenu_, &QMenu::aboutToShow, this, &TQorvMain::FillLoadMethodsMenu);
    // A press resets the menu to its short form; ShowAllRecentMethodLists reopens the menu through
    // showMenu without a press, so the long form survives that reopening.
    connect(loadMethodsButton_, &QToolButton::pressed, this, &TQorvMain::PressLoadMethodsButton);

    // A click saves; the arrow offers overwriting the current file.
    saveMethodsButton_ =
        MakeMethodListButton(row, "mniBatchMethodsSave", Tr("lang.mnibatchmethodssave", "Save Method List"),
                             "document-save", QToolButton::MenuButtonPopup, "PopupMethodsSave");
    saveMethodsMenu_ = saveMethodsButton_->menu();
    saveMethodsMenu_->addAction(Tr("lang.mnimethodlistsave", "Save method list..."), this,
                                &TQorvMain::SaveMethodListCommand);
    // Left without text here; FillSaveMethodsMenu names the file and hides the entry when no file
    // is current.
    saveOverwriteAction_ = saveMethodsMenu_->addAction(QString(), this, &TQorvMain::SaveMethodListOverwriteCommand);
    connect(saveMethodsMenu_, &QMenu::aboutToShow, this, &TQorvMain::FillSaveMethodsMenu);
    // With MenuButtonPopup, clicking the main part emits clicked and saves, while the arrow opens
    // the menu.
    connect(saveMethodsButton_, &QToolButton::clicked, this, &TQorvMain::SaveMethodListCommand);
    // Sets the visibility of "More" and "Clear" before the menu is first shown.
    PressLoadMethodsButton();
    return row;
}

// Setting the index the combo already shows emits no change signal, so in that case the handler is
// called directly; either way the rule for the row is applied.
void TQorvMain::SelectCollisionRow(int row) {
    if (toolStrip_->CollisionCombo()->currentIndex() == row)
        CollisionRuleSelected(row);
    else
        toolStrip_->CollisionCombo()->setCurrentIndex(row);
}

// The hook in dialogs_ takes over when it is set; otherwise the dialog asks. The answer follows
// ApplyScriptLoadState: 0 off, 1 keep, 2 drop.
int TQorvMain::AskScriptLoadState() {
    if (dialogs_.AskScriptState) return dialogs_.AskScriptState(this);
    return static_cast<int>(TfrmLoadScript::AskScriptState(this));
}

// A method of an unknown kind (a typo in a hand-written list) is skipped by the loader; said here, so that names
// which then stay unchanged are explained.
void TQorvMain::ShowSkippedMethods(const std::vector<std::string>& warnings) {
    // No message box when the loader skipped nothing.
    if (warnings.empty()) return;
    QStringList lines;
    for (const std::string& warning : warnings)
        lines << Q(warning);
    Prompter().Message(TMessageKind::Warning, lines.join('\n'), TMessageButtons::Ok);
}

// Replaces the panel's methods with a file's, and takes the run settings the file holds into the
// window; Begin and EndMethodUpdate bracket every path that reaches the outer catch.
void TQorvMain::LoadMethodListFile(const QString& fileName, bool fromUser) {
    methodPanel_->BeginMethodUpdate();
    TBatchMethodPersist::TMethods loaded;
    try {
        // The panel is cleared before reading, so a file that fails to load leaves an empty method
        // list.
        methodPanel_->ClearMethods();
        std::unique_ptr<TNameCollisionRule> rule;
        // The loader receives these locals already holding the window's current values and writes
        // into them; they are copied back only after it returns.
        TBatchMode mode = static_cast<TBatchMode>(batchMode_);
        std::string outputFolder = outputFolder_->OutputFolder;
        bool pairRename = Config().PairRename;
        std::vector<std::string> warnings;
        try {
            TBatchMethodPersist::LoadFromFile(S(fileName), loaded, rule, mode, outputFolder, pairRename, &warnings);
        } catch (...) {
            // The methods are gone by now; the window must still run with a rule, and "fail" changes nothing.
            SelectCollisionRow(0);
            throw;
        }

        outputFolder_->OutputFolder = outputFolder;
        toolStrip_->OutputFolderEdit()->setText(Q(outputFolder));
        // Picks the combo entry whose data equals the loaded mode; if none matches, the combo
        // keeps its selection.
        for (int i = 0; i < toolStrip_->BatchModeCombo()->count(); ++i)
            if (toolStrip_->BatchModeCombo()->itemData(i).toInt() == mode) toolStrip_->BatchModeCombo()->setCurrentIndex(i);
        batchMode_ = mode;
        UpdateBatchModeControls();
        Config().PairRename = pairRename;
        // When the file held no rule, the collision controls stay as they were.
        if (rule)
            SetCollisionControls(ruleManager_->IndexOfRule(*rule), Q(rule->Separator), Q(rule->Pattern),
                                 Q(rule->StartValue));

        // Example: a 650-method file gives a warning naming 650 and 500, then only the first 500
        // methods are kept.
        if (loaded.size() > kMaxLoadedMethods) {
            QString text =
                Tr("lang.msg_warn_toomanymethods", "The list contains %d methods. Only the first %d will me loaded.");
            // Each pass replaces the first remaining "%d", so the total fills the first slot and
            // the limit the second; a translation without "%d" is shown unchanged.
            for (const std::size_t number : {loaded.size(), kMaxLoadedMethods})
                if (const auto at = text.indexOf("%d"); at >= 0) text.replace(at, 2, QString::number(number));
            Prompter().Message(TMessageKind::Warning, text, TMessageButtons::Ok);
            loaded.resize(kMaxLoadedMethods);
        }
        ShowSkippedMethods(warnings);
        // The Script question is asked only when the user chose the file; other loads keep Script
        // methods exactly as stored.
        if (fromUser && HoldsActiveScript(loaded)) ApplyScriptLoadState(loaded, AskScriptLoadState());
        for (std::size_t i = 0; i < loaded.size(); ++i)
            methodPanel_->InsertMethod(std::move(loaded[i]), i + 1 == loaded.size(), methodPanel_->Count());
        // Also makes this file the current one, which names it in the panel title.
        if (fromUser) AddRecentMethodList(fileName);
    } catch (const std::exception& error) {
        // EndMethodUpdate runs before the error is shown, so the panel is not left inside an
        // update.
        methodPanel_->EndMethodUpdate();
        ShowError(Q(error.what()));
        MarkChanged();
        return;
    }
    methodPanel_->EndMethodUpdate();
    // Only a load the user chose becomes the saved state that MethodListChanged compares against.
    if (fromUser) savedMethodList_ = MethodListSnapshot(Methods());
    MarkChanged();
}

// Inserts a file's methods at a position without touching the window's run settings: the loaded
// rule, mode, folder and pairing are read and then dropped.
void TQorvMain::AppendMethodList(const QString& fileName, int position) {
    TBatchMethodPersist::TMethods loaded;
    std::unique_ptr<TNameCollisionRule> rule;
    TBatchMode mode = static_cast<TBatchMode>(batchMode_);
    std::string outputFolder = outputFolder_->OutputFolder;
    bool pairRename = Config().PairRename;
    std::vector<std::string> warnings;
    try {
        TBatchMethodPersist::LoadFromFile(S(fileName), loaded, rule, mode, outputFolder, pairRename, &warnings);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    ShowSkippedMethods(warnings);
    // The window keeps its own run settings: only the methods are taken.
    if (HoldsActiveScript(loaded)) ApplyScriptLoadState(loaded, AskScriptLoadState());
    // -1 or any index past the end means append; 0 means top. With 3 methods, -1 becomes 3.
    if (position < 0 || position > methodPanel_->Count()) position = methodPanel_->Count();
    // The update starts only after a successful read, so a failed read needs no EndMethodUpdate.
    methodPanel_->BeginMethodUpdate();
    try {
        // Raising the position after each insert keeps the file's order; appending at 0 gives 0,
        // 1, 2 and so on.
        for (auto& method : loaded)
            methodPanel_->InsertMethod(std::move(method), false, position++);
    } catch (const std::exception& error) {
        methodPanel_->EndMethodUpdate();
        ShowError(Q(error.what()));
        MarkChanged();
        return;
    }
    methodPanel_->EndMethodUpdate();
    MarkChanged();
}

namespace {

// The method-list file chosen in the open dialog, which starts in the method-list folder and keeps the chosen
// file's folder as the next start; empty when cancelled or not an existing file.
QString ChooseMethodListFile() {
    const QStringList files = Prompter().OpenFiles(Tr("lang.mnimethodlistload", "Load method list..."),
                                                   MethodListFilter(), false, Q(Config().MethodsFolder));
    // isFile rejects directories and paths that do not exist; in that case the methods folder
    // stays unchanged.
    if (files.isEmpty() || !QFileInfo(files.front()).isFile()) return {};
    Config().MethodsFolder = S(QFileInfo(files.front()).absolutePath());
    return files.front();
}

} // namespace

void TQorvMain::AppendMethodListFile(int position) {
    if (const QString file = ChooseMethodListFile(); !file.isEmpty()) AppendMethodList(file, position);
}

void TQorvMain::LoadMethodListCommand() {
    if (const QString file = ChooseMethodListFile(); !file.isEmpty()) LoadMethodListFile(file, true);
}

// addToRecent also controls whether the current file and the saved-state snapshot are updated
// after a successful write.
void TQorvMain::SaveMethodListFile(const QString& fileName, bool addToRecent) {
    try {
        TBatchMethodPersist::SaveToFile(S(fileName), methodPanel_->CopyMethods(), collisionRule_.get(),
                                        static_cast<TBatchMode>(batchMode_), outputFolder_->OutputFolder,
                                        Config().PairRename);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    if (!addToRecent) return;
    AddRecentMethodList(fileName);
    savedMethodList_ = MethodListSnapshot(Methods());
}

// An empty panel never counts as changed, whatever the snapshot holds.
bool TQorvMain::MethodListChanged() const {
    return !methodPanel_->List().Empty() && MethodListSnapshot(Methods()) != savedMethodList_;
}

// Takes paths handed to the window: a leading ".qorv" file replaces the method list, and all other
// paths go on to TakeHandedOverPaths.
void TQorvMain::TakeHandOver(const QStringList& paths) {
    // Nothing is replaced under a run or an add; the hand-over is tried again once it is over.
    if (Running() || itemList_->Adding()) {
        // The paths are captured by value; the check repeats every interval for as long as a run
        // or an add is going on.
        QTimer::singleShot(kHandOverRetryMs, this, [this, paths] { TakeHandOver(paths); });
        return;
    }
    QStringList rest = paths;
    if (!rest.isEmpty()) {
        // A relative path is resolved against the process's current directory.
        const QFileInfo first(QDir::current().absoluteFilePath(rest.front()));
        // Only the first path is tested, and the extension match ignores case, so "LIST.QORV" also
        // qualifies.
        if (first.isFile() && first.suffix().compare(QLatin1String("qorv"), Qt::CaseInsensitive) == 0) {
            rest.pop_front();
            const QString question =
                Tr("lang.msg_confirm_replacemethodlist",
                   "The current method list has changes that are not saved.\n\nLoad \"%s\" in its place?")
                    .replace("%s", first.absoluteFilePath());
            // The question appears only when there are unsaved changes; if it is declined, the
            // .qorv file is dropped and the other paths are still handled.
            if (!MethodListChanged() || Confirm(question)) LoadMethodListFile(first.absoluteFilePath(), true);
        }
    }
    if (!rest.isEmpty()) TakeHandedOverPaths(rest);
}

void TQorvMain::SaveMethodListCommand() {
    if (methodPanel_->List().Empty()) return;
    // Without a current file, the dialog starts in the methods folder; the trailing slash marks a
    // folder with no file name.
    const QString suggested =
        currentMethodListFile_.isEmpty() ? QDir(Q(Config().MethodsFolder)).absolutePath() + '/' : currentMethodListFile_;
    QString file =
        Prompter().SaveFile(Tr("lang.mnimethodlistsave", "Save method list..."), MethodListFilter(), suggested);
    if (file.isEmpty()) return;
    // The extension is added only when there is none: "set" becomes "set.qorv", while "set.txt"
    // stays as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += ".qorv";
    Config().MethodsFolder = S(QFileInfo(file).absolutePath());
    SaveMethodListFile(file, true);
}

void TQorvMain::FillSaveMethodsMenu() {
    saveOverwriteAction_->setText(Tr("lang.txtoverwrite", "Overwrite") + ' ' +
                                  QFileInfo(currentMethodListFile_).fileName() + "...");
    // The text is built even without a file, but the entry is shown only when a current file
    // exists.
    saveOverwriteAction_->setVisible(!currentMethodListFile_.isEmpty());
}

void TQorvMain::SaveMethodListOverwriteCommand() {
    if (currentMethodListFile_.isEmpty()) return;
    const QString question = Tr("lang.msg_confirm_overwritefile", "Overwrite file?\n\nYou are about to overwrite the "
                                                                  "file \"%s\". Do you want to continue?")
                                 .replace("%s", currentMethodListFile_);
    if (Confirm(question)) SaveMethodListFile(currentMethodListFile_, true);
}

// Removing every copy before inserting at the front moves a repeated path to the top: adding b to
// [a, b, c] gives [b, a, c].
void TQorvMain::AddRecentMethodList(const QString& fileName) {
    std::vector<std::string>& recent = Config().RecentMethods;
    const std::string path = S(fileName);
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > kMaxRecentMethodLists) recent.resize(kMaxRecentMethodLists);
    SetCurrentMethodListFile(fileName);
}

void TQorvMain::SetCurrentMethodListFile(const QString& fileName) {
    currentMethodListFile_ = fileName;
    // Before BuildMethodListTitle runs there is no label; only the path is recorded.
    if (!methodListTitle_) return;
    auto* title = static_cast<TElidedLabel*>(methodListTitle_);
    // The plain caption is captured once, so later calls build on it and never stack one file name
    // onto another.
    if (methodListTitleCaption_.isEmpty()) methodListTitleCaption_ = title->FullText();
    if (fileName.isEmpty()) {
        title->SetFullText(methodListTitleCaption_);
        title->setToolTip(QString());
    } else {
        // completeBaseName drops only the last extension: "/x/my.set.qorv" is shown as "my.set",
        // and the tooltip holds the full path.
        title->SetFullText(methodListTitleCaption_ + ": " + QFileInfo(fileName).completeBaseName());
        title->setToolTip(fileName);
    }
}

void TQorvMain::OpenRecentMethodList(const QString& fileName) {
    // A missing file is removed from the recent list in memory only; nothing here saves the
    // configuration.
    if (!QFileInfo(fileName).isFile()) {
        ShowError(Tr("lang.msg_error_filenotfound", "File not found") + ": " + fileName);
        std::vector<std::string>& recent = Config().RecentMethods;
        recent.erase(std::remove(recent.begin(), recent.end(), S(fileName)), recent.end());
        return;
    }
    LoadMethodListFile(fileName, true);
    MarkChanged();
}

void TQorvMain::PressLoadMethodsButton() {
    // Each press starts with "More" shown, if any recent list exists, and with "Clear" hidden.
    moreRecentAction_->setVisible(!Config().RecentMethods.empty());
    clearRecentAction_->setVisible(false);
}

void TQorvMain::FillLoadMethodsMenu() {
    // An entry may be the one whose click is running: it leaves the menu now and is released later.
    for (QAction* action : recentMethodActions_) {
        loadMethodsMenu_->removeAction(action);
        action->deleteLater();
    }
    recentMethodActions_.clear();
    const std::vector<std::string>& recent = Config().RecentMethods;
    // Limiting applies only while "More" is visible; once ShowAllRecentMethodLists hides it, every
    // stored list is shown.
    const bool limited = moreRecentAction_->isVisible() && recent.size() > kRecentShownBeforeMore - 1;
    const std::size_t shown = limited ? std::min<std::size_t>(recent.size(), kRecentShownBeforeMore) : recent.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const QString path = Q(recent[i]);
        auto* action = new QAction(QFileInfo(path).fileName(), loadMethodsMenu_);
        action->setData(path);
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentMethodList(path); });
        // Inserting each entry before the bottom separator keeps the newest first, matching
        // Config().RecentMethods.
        loadMethodsMenu_->insertAction(recentSeparatorBottom_, action);
        recentMethodActions_ << action;
    }
    // With no recent entries both separators are hidden, so the menu does not show two separators
    // next to each other.
    recentSeparatorTop_->setVisible(!recentMethodActions_.isEmpty());
    recentSeparatorBottom_->setVisible(!recentMethodActions_.isEmpty());
}

void TQorvMain::ShowAllRecentMethodLists() {
    // The long form swaps "More" for "Clear recently opened".
    moreRecentAction_->setVisible(false);
    clearRecentAction_->setVisible(true);
    // The menu is closing while this runs; it drops down again once it has closed.
    QTimer::singleShot(0, loadMethodsButton_, &QToolButton::showMenu);
}

void TQorvMain::ClearRecentMethodListsCommand() {
    if (!Confirm(Tr("lang.msg_confirm_clearrecentmethods", "Clear list of recently used method lists?"))) return;
    // The list is cleared in memory before saving; if the save fails, the error is shown but the
    // list stays empty.
    Config().RecentMethods.clear();
    try {
        Config().Save();
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
}

} // namespace qorv
