// Method-list files: a loaded file replaces the methods and the run settings, an appended one adds only its
// methods; the recent lists live in the settings ("methods.recent").
#include "gui/main/MethodListFiles.h"

#include "base/NameTexts.h"
#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/main/ElidedLabel.h"
#include "gui/main/MethodPanel.h"
#include "gui/main/ThemeIcons.h"
#include "methods/MethodPersist.h"
#include "methods/Script.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace qorv {

namespace {

constexpr std::size_t kMaxRecentMethodLists = 20;
constexpr int kRecentShownBeforeMore = 6;
constexpr std::size_t kMaxLoadedMethods = 500;

QString MethodListFilter() {
    return Tr("lang.txtmethodlist", "Method list") + " (*.qorv);;" + Tr("lang.txtall", "All") + " (*)";
}

bool HoldsActiveScript(const TBatchMethodPersist::TMethods& methods) {
    return std::any_of(methods.begin(), methods.end(), [](const std::unique_ptr<TBatchMethod>& method) {
        return method->Active && dynamic_cast<const TBatchMethodScript*>(method.get()) != nullptr;
    });
}

// Applies the answer of the Script question: 1 keeps a Script method as stored, 0 switches it off, 2 drops it.
void ApplyScriptLoadState(TBatchMethodPersist::TMethods& methods, int state) {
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
    auto* button = new QToolButton(row);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setIcon(TThemeIcons::ThemeIcon(icon));
    button->setAutoRaise(true);
    if (!button->icon().isNull()) button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setPopupMode(mode);
    auto* menu = new QMenu(button);
    menu->setObjectName(menuName);
    button->setMenu(menu);
    row->layout()->addWidget(button);
    return button;
}

// The methods' stored forms, one line each: two lists that save alike are alike.
std::string MethodListSnapshot(const std::vector<TBatchMethod*>& methods) {
    std::string text;
    for (const TBatchMethod* method : methods)
        text += method->SaveToJSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    return text;
}

} // namespace

TMethodListFiles::TMethodListFiles(TMethodFilesHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    QWidget* row = this;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* title = new TElidedLabel(row);
    title->SetFullText(Tr("lang.lblrenamingmethods", "Renaming methods"));
    title_ = title;
    title_->setObjectName("lblRenamingMethods");
    layout->addWidget(title_, 1);

    loadButton_ = MakeMethodListButton(row, "mniBatchMethodsLoad", Tr("lang.mnibatchmethodsload", "Load Method List"),
                                       "document-open", QToolButton::InstantPopup, "PopupMethodsLoad");
    loadMenu_ = loadButton_->menu();
    loadMenu_->addAction(Tr("lang.mnimethodlistload", "Load method list..."), this,
                         &TMethodListFiles::LoadMethodListCommand);
    loadMenu_->addAction(Tr("lang.mnimethodlistappendtop", "Add methods to top..."), this,
                         [this] { AppendMethodListFile(0); });
    loadMenu_->addAction(Tr("lang.mnimethodlistappendbottom", "Add methods to bottom..."), this,
                         [this] { AppendMethodListFile(-1); });
    recentSeparatorTop_ = loadMenu_->addSeparator();
    recentSeparatorBottom_ = loadMenu_->addSeparator();
    moreRecentAction_ = loadMenu_->addAction(Tr("lang.mnimethodslistmorerecent", "More"), this,
                                             &TMethodListFiles::ShowAllRecentMethodLists);
    clearRecentAction_ = loadMenu_->addAction(Tr("lang.mnimethodsclearrecent", "Clear recently opened..."), this,
                                              &TMethodListFiles::ClearRecentMethodListsCommand);
    // The button's own popup opens the menu before any slot of ours on its press runs (and that slot only
    // after the menu has closed), so the menu is set up for a press as it is about to show.
    connect(loadMenu_, &QMenu::aboutToShow, this, [this] {
        if (!showAllRecentNext_) PressLoadButton();
        showAllRecentNext_ = false;
        FillLoadMenu();
    });

    // A click saves; the arrow offers overwriting the current file.
    saveButton_ = MakeMethodListButton(row, "mniBatchMethodsSave", Tr("lang.mnibatchmethodssave", "Save Method List"),
                                       "document-save", QToolButton::MenuButtonPopup, "PopupMethodsSave");
    saveMenu_ = saveButton_->menu();
    saveMenu_->addAction(Tr("lang.mnimethodlistsave", "Save method list..."), this,
                         &TMethodListFiles::SaveMethodListCommand);
    saveOverwriteAction_ = saveMenu_->addAction(QString(), this, &TMethodListFiles::SaveMethodListOverwriteCommand);
    connect(saveMenu_, &QMenu::aboutToShow, this, &TMethodListFiles::FillSaveMenu);
    connect(saveButton_, &QToolButton::clicked, this, &TMethodListFiles::SaveMethodListCommand);
    PressLoadButton();
}

// A method of an unknown kind (a typo in a hand-written list) is skipped by the loader, and a field of the wrong
// type read as its default; said here, so that names which then stay unchanged are explained. A warning quotes
// the file, control characters included: escaped, each stays on its own line.
void TMethodListFiles::ShowSkippedMethods(const std::vector<std::string>& warnings) {
    if (warnings.empty()) return;
    QStringList lines;
    for (const std::string& warning : warnings)
        lines << Q(PrintableText(warning));
    Prompter().Message(TMessageKind::Warning, lines.join('\n'), TMessageButtons::Ok);
}

namespace {

// A method-list file as read: its methods, and the run settings it holds (those given where it names none).
struct TReadList {
    TBatchMethodPersist::TMethods Methods;
    std::unique_ptr<TNameCollisionRule> Rule;
    TBatchMode Mode{};
    std::string OutputFolder;
    bool PairRename = false;
    std::vector<std::string> Warnings;
};

// Raises what reading the file raises.
TReadList ReadMethodList(const QString& fileName, TBatchMode mode, std::string outputFolder) {
    TReadList list;
    list.Mode = mode;
    list.OutputFolder = std::move(outputFolder);
    list.PairRename = Config().PairRename;
    TBatchMethodPersist::LoadFromFile(S(fileName), list.Methods, list.Rule, list.Mode, list.OutputFolder,
                                      list.PairRename, &list.Warnings);
    return list;
}

} // namespace

void TMethodListFiles::LoadMethodListFile(const QString& fileName, bool fromUser) {
    host_.FileMethods().BeginMethodUpdate();
    try {
        host_.FileMethods().ClearMethods();
        TReadList list;
        try {
            list = ReadMethodList(fileName, host_.FileBatchMode(), host_.FileOutputFolder());
        } catch (...) {
            // The methods are gone by now; the window must still run with a rule, and "fail" changes nothing.
            host_.ResetCollisionRule();
            throw;
        }

        host_.TakeFileSettings(list.OutputFolder, list.Mode, list.PairRename, list.Rule.get());
        TBatchMethodPersist::TMethods& loaded = list.Methods;

        if (loaded.size() > kMaxLoadedMethods) {
            const QString text = FillMarkers(
                Tr("lang.msg_warn_toomanymethods", "The list contains %d methods. Only the first %d will me loaded."),
                {QString::number(loaded.size()), QString::number(kMaxLoadedMethods)});
            Prompter().Message(TMessageKind::Warning, text, TMessageButtons::Ok);
            loaded.resize(kMaxLoadedMethods);
        }
        ShowSkippedMethods(list.Warnings);
        if (fromUser && HoldsActiveScript(loaded)) ApplyScriptLoadState(loaded, host_.AskScriptLoadState());
        for (std::size_t i = 0; i < loaded.size(); ++i)
            host_.FileMethods().InsertMethod(std::move(loaded[i]), i + 1 == loaded.size(), host_.FileMethods().Count());
        if (fromUser) AddRecentMethodList(fileName);
    } catch (const std::exception& error) {
        host_.FileMethods().EndMethodUpdate();
        ShowError(Q(error.what()));
        host_.MarkChanged();
        return;
    }
    host_.FileMethods().EndMethodUpdate();
    // The last-used list loaded at start counts as loaded too: left untouched, it has no changes to ask about.
    savedMethods_ = MethodListSnapshot(host_.FileMethods().Methods());
    host_.MarkChanged();
}

void TMethodListFiles::AppendMethodList(const QString& fileName, int position) {
    TReadList list;
    try {
        list = ReadMethodList(fileName, host_.FileBatchMode(), host_.FileOutputFolder());
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    TBatchMethodPersist::TMethods& loaded = list.Methods;
    ShowSkippedMethods(list.Warnings);
    // The window keeps its own run settings: only the methods are taken.
    if (HoldsActiveScript(loaded)) ApplyScriptLoadState(loaded, host_.AskScriptLoadState());
    if (position < 0 || position > host_.FileMethods().Count()) position = host_.FileMethods().Count();
    host_.FileMethods().BeginMethodUpdate();
    try {
        for (auto& method : loaded)
            host_.FileMethods().InsertMethod(std::move(method), false, position++);
    } catch (const std::exception& error) {
        host_.FileMethods().EndMethodUpdate();
        ShowError(Q(error.what()));
        host_.MarkChanged();
        return;
    }
    host_.FileMethods().EndMethodUpdate();
    host_.MarkChanged();
}

namespace {

// The method-list file chosen in the open dialog, which starts in the method-list folder and keeps the chosen
// file's folder as the next start; empty when cancelled or not an existing file.
QString ChooseMethodListFile() {
    const QStringList files = Prompter().OpenFiles(Tr("lang.mnimethodlistload", "Load method list..."),
                                                   MethodListFilter(), false, Q(Config().MethodsFolder));
    if (files.isEmpty() || !QFileInfo(files.front()).isFile()) return {};
    Config().MethodsFolder = S(QFileInfo(files.front()).absolutePath());
    return files.front();
}

} // namespace

void TMethodListFiles::AppendMethodListFile(int position) {
    if (const QString file = ChooseMethodListFile(); !file.isEmpty()) AppendMethodList(file, position);
}

void TMethodListFiles::LoadMethodListCommand() {
    if (const QString file = ChooseMethodListFile(); !file.isEmpty()) LoadMethodListFile(file, true);
}

void TMethodListFiles::SaveMethodListFile(const QString& fileName, bool addToRecent) {
    try {
        TBatchMethodPersist::SaveToFile(S(fileName), host_.FileMethods().CopyMethods(), host_.FileCollisionRule(),
                                        host_.FileBatchMode(), host_.FileOutputFolder(), Config().PairRename);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    if (!addToRecent) return;
    AddRecentMethodList(fileName);
    savedMethods_ = MethodListSnapshot(host_.FileMethods().Methods());
}

bool TMethodListFiles::MethodListChanged() const {
    return !host_.FileMethods().List().Empty() && MethodListSnapshot(host_.FileMethods().Methods()) != savedMethods_;
}

void TMethodListFiles::SaveMethodListCommand() {
    if (host_.FileMethods().List().Empty()) return;
    const QString suggested =
        currentFile_.isEmpty() ? QDir(Q(Config().MethodsFolder)).absolutePath() + '/' : currentFile_;
    // The dialog adds the suffix itself, so that its question before replacing a file names the file written.
    TSaveFileOptions options;
    options.DefaultSuffix = "qorv";
    const QString file = Prompter().SaveFile(Tr("lang.mnimethodlistsave", "Save method list..."), MethodListFilter(),
                                             suggested, options);
    if (file.isEmpty()) return;
    Config().MethodsFolder = S(QFileInfo(file).absolutePath());
    SaveMethodListFile(file, true);
}

void TMethodListFiles::FillSaveMenu() {
    saveOverwriteAction_->setText(Tr("lang.txtoverwrite", "Overwrite") + ' ' + QFileInfo(currentFile_).fileName() +
                                  "...");
    saveOverwriteAction_->setVisible(!currentFile_.isEmpty());
}

void TMethodListFiles::SaveMethodListOverwriteCommand() {
    if (currentFile_.isEmpty()) return;
    const QString question = Tr("lang.msg_confirm_overwritefile", "Overwrite file?\n\nYou are about to overwrite the "
                                                                  "file \"%s\". Do you want to continue?")
                                 .replace("%s", currentFile_);
    if (Confirm(question)) SaveMethodListFile(currentFile_, true);
}

void TMethodListFiles::AddRecentMethodList(const QString& fileName) {
    std::vector<std::string>& recent = Config().RecentMethods;
    const std::string path = S(fileName);
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > kMaxRecentMethodLists) recent.resize(kMaxRecentMethodLists);
    SetCurrentMethodListFile(fileName);
}

void TMethodListFiles::SetCurrentMethodListFile(const QString& fileName) {
    currentFile_ = fileName;
    if (!title_) return;
    auto* title = static_cast<TElidedLabel*>(title_);
    if (titleCaption_.isEmpty()) titleCaption_ = title->FullText();
    if (fileName.isEmpty()) {
        title->SetFullText(titleCaption_);
        title->setToolTip(QString());
    } else {
        title->SetFullText(titleCaption_ + ": " + QFileInfo(fileName).completeBaseName());
        title->setToolTip(fileName);
    }
}

void TMethodListFiles::OpenRecentMethodList(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) {
        ShowError(Tr("lang.msg_error_filenotfound", "File not found") + ": " + fileName);
        std::vector<std::string>& recent = Config().RecentMethods;
        recent.erase(std::remove(recent.begin(), recent.end(), S(fileName)), recent.end());
        return;
    }
    LoadMethodListFile(fileName, true);
    host_.MarkChanged();
}

void TMethodListFiles::PressLoadButton() {
    moreRecentAction_->setVisible(!Config().RecentMethods.empty());
    clearRecentAction_->setVisible(false);
}

void TMethodListFiles::FillLoadMenu() {
    // An entry may be the one whose click is running: it leaves the menu now and is released later.
    for (QAction* action : recentActions_) {
        loadMenu_->removeAction(action);
        action->deleteLater();
    }
    recentActions_.clear();
    const std::vector<std::string>& recent = Config().RecentMethods;
    const bool limited = moreRecentAction_->isVisible() && recent.size() > kRecentShownBeforeMore - 1;
    const std::size_t shown = limited ? std::min<std::size_t>(recent.size(), kRecentShownBeforeMore) : recent.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const QString path = Q(recent[i]);
        auto* action = new QAction(QFileInfo(path).fileName(), loadMenu_);
        action->setData(path);
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentMethodList(path); });
        loadMenu_->insertAction(recentSeparatorBottom_, action);
        recentActions_ << action;
    }
    recentSeparatorTop_->setVisible(!recentActions_.isEmpty());
    recentSeparatorBottom_->setVisible(!recentActions_.isEmpty());
}

void TMethodListFiles::ShowAllRecentMethodLists() {
    moreRecentAction_->setVisible(false);
    clearRecentAction_->setVisible(true);
    showAllRecentNext_ = true;
    // The menu is closing while this runs; it drops down again once it has closed.
    QTimer::singleShot(0, loadButton_, &QToolButton::showMenu);
}

void TMethodListFiles::ClearRecentMethodListsCommand() {
    if (!Confirm(Tr("lang.msg_confirm_clearrecentmethods", "Clear list of recently used method lists?"))) return;
    Config().RecentMethods.clear();
    try {
        Config().Save();
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
}

} // namespace qorv
