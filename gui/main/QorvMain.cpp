#include "gui/main/QorvMain.h"
#include "gui/main/ToolStrip.h"

#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/ExifToolUtil.h"
#include "core/Lang.h"
#include "gui/core/CommandPalette.h"
#include "gui/core/CommandRegistry.h"
#include "gui/core/FirstUse.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/WindowGeometry.h"
#include "gui/dialogs/FirstUseDialog.h"
#include "gui/dialogs/MethodFrameScript.h"
#include "gui/dialogs/SelectLanguageDialog.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/CommandPaletteBar.h"
#include "gui/main/FolderPanel.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/MethodListFiles.h"
#include "gui/main/UpdateChecker.h"
#include "methods/LegacySettings.h"
#include "platform/EntryOperations.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>

namespace qorv {

namespace {
TQorvMain* theMainWindow = nullptr;
}

QString ProgramTitle() {
    return QStringLiteral("Quorvane %1.%2")
        .arg(kProgramVersion / 1000000)
        .arg(kProgramVersion / 10000 % 100, 2, 10, QLatin1Char('0'));
}

TQorvMain::TQorvMain(QStringList arguments, TStartupDialogs dialogs)
    : arguments_(std::move(arguments)), dialogs_(std::move(dialogs)) {
    static_assert(kProgramVersion >= 4000000, "Wrong version format");
    setObjectName("QorvMain");
    setProperty("helpKeyword", "gettingstarted");
    setAcceptDrops(true);
    // First: what it raises leaves no window behind, and so nothing that refers to one.
    RunStartupChecks();
    theMainWindow = this;
    TMethodFrame::SetCurrentItemsSource([] { return theMainWindow ? &theMainWindow->CurrentList() : nullptr; });
    // Looked for before the language question: its OK writes "config.json", and once that exists nothing is
    // found any more.
    legacyFound_ = FindLegacySettings(legacyVersion_);

    // The language comes before everything that shows texts: the actions, panels and menus are made after it.
    // Its OK has switched and stored the language; the settings are applied further down in every case.
    if (Config().Language.empty()) {
        if (dialogs_.ChooseLanguage)
            dialogs_.ChooseLanguage(this);
        else
            TSelectLanguage(this).exec();
    } else {
        TLang::SetLanguage(Config().Language);
    }

    BuildActions();
    BuildWidgets();
    runs_->SetPanelPlaces(listArea_, listTop_, statusBar());
    connect(runs_.get(), &TRunController::collisionRuleRequested, this, &TQorvMain::NameCollisionRuleCommand);

    // The design size, but never more than the screen's free area: a small screen gets a window that fills it
    // rather than one cut off. (Its frame is taken off too once it has one: RestoreFormGeometry.)
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size()));
    setWindowTitle(ProgramTitle());

    ConnectActions();
    ConnectSmallDialogs();
    itemList_->BuildListCommands();
    ImportOldSettings();
    TAppGuiHelper::RestoreFormGeometry(this, "QorvMain");
    SetFileMode(!Config().FolderMode);

    collisionRule_ = std::make_unique<TNameCollisionRuleFail>();
    ruleManager_ = std::make_unique<TNameCollisionRuleManager>();
    for (const std::string& name : ruleManager_->GetDisplayNames())
        toolStrip_->CollisionCombo()->addItem(Q(name));

    // The left panel: the stored width, or 360 when that would take more than 80 % of the window.
    int leftWidth = TAppGuiHelper::ScaleForDpi(Config().LeftPanelWidth, 96);
    if (leftWidth > width() * 8 / 10) leftWidth = 360;
    splitter_->setSizes({leftWidth, std::max(1, width() - leftWidth)});
    methodPanel_->SetQuickAddHeight(TAppGuiHelper::ScaleForDpi(Config().MethodQuickAddHeight, 96));

    grid_->Helper().UpdateColumns();

    // The methods folder beside the program when none is set or it is gone. An installed program has none
    // there (and may not write there): then the data folder's, made now, so that the save and load dialogs
    // open in it rather than in the current folder.
    if (Config().MethodsFolder.empty() || !QFileInfo(Q(Config().MethodsFolder)).isDir()) {
        std::string folder = GetDataPath(TDataPathKind::BatchMethods);
        if (!QFileInfo(Q(folder)).isDir()) {
            folder = GetDataPath(TDataPathKind::DataFolder) + "BatchMethods/";
            QDir().mkpath(Q(folder));
        }
        Config().MethodsFolder = folder;
    }

    outputFolder_ = std::make_unique<TBatchMethodOutputFolder>();
    if (const auto* defaults = Config().GetMethodDefaults(outputFolder_->GetMethodName())) {
        try {
            outputFolder_->LoadFromJSON(*defaults);
        } catch (const std::exception&) {
            // Stored defaults that no longer load leave the method at its own defaults.
        }
    }

    // The ExifTool capability lists stay in the process for the reader table; the driver itself goes.
    try {
        TExifToolUtil().LoadCapabilities();
    } catch (const std::exception&) {
        // Without ExifTool the formats only it reads are simply not offered.
    }

    startupTimer_.setSingleShot(true);
    startupTimer_.setInterval(5);
    connect(&startupTimer_, &QTimer::timeout, this, &TQorvMain::StartupTimerTimer);

    // Last, once every menu and caption exists; captions keep the language of start-up.
    palette_->Fill(
        {.Action = [this](const QString& id) { return Action(id); },
         .SmallMenu = smallMenu_,
         .PageButtons = leftPages_->PageButtons(),
         .ListPopup = itemList_->ListPopup(),
         .Methods = methodPanel_,
         .LoadMethodsButton = methodFiles_->LoadButton(),
         .SaveMethodsButton = methodFiles_->SaveButton(),
         .OpenRecentMethodList = [this](const QString& fileName) { methodFiles_->OpenRecentMethodList(fileName); }});
}

TQorvMain::~TQorvMain() {
    if (theMainWindow == this) theMainWindow = nullptr;
}

void TQorvMain::RunStartupChecks() {
    Config().GlobalSettings.EnsureLoaded();
    const QString updatePath = Q(GetDataPath(TDataPathKind::UpdateFile));
    // A portable data folder must be writable, or nothing the user does would be kept.
    if (Config().IsPortable()) {
        QSettings update(updatePath, QSettings::IniFormat);
        update.setValue("update/writecheck", QString::number(QDateTime::currentSecsSinceEpoch()));
        update.sync();
        if (update.status() != QSettings::NoError || !QFileInfo(update.fileName()).isWritable())
            throw std::runtime_error(
                "Quorvane is running in portable mode but does not have permission to write to its folder. "
                "\r\n\r\nPlease move the program to a location where you have write access or install the regular "
                "version of Quorvane. ");
    }
    if (FirstUseAccepted(Config().GlobalSettings.InstallerAccepted, updatePath)) return;
    const bool accepted =
        dialogs_.AcceptTerms ? dialogs_.AcceptTerms(this) : TfrmFirstUse(this).exec() == QDialog::Accepted;
    if (!accepted) throw EStartDeclined();
    // The program starts all the same; the user learns why the terms come again at the next start.
    if (!RecordFirstUseAcceptance(updatePath, kProgramVersion))
        Prompter().Message(TMessageKind::Warning,
                           Tr("lang.msg_warning_licensenotrecorded",
                              "The acceptance of the license terms could not be saved in \"%s\".\n\nThe license "
                              "terms will be shown again at the next start.")
                               .replace(QLatin1String("%s"), updatePath),
                           TMessageButtons::Ok);
}

void TQorvMain::ImportOldSettings() {
    if (legacyFound_) {
        const QString version = legacyVersion_.empty() ? QStringLiteral("3.xx") : Q(legacyVersion_);
        const QString question = Tr("lang.msg_confirm_importoldsettings",
                                    "Settings from version %s has been found.\n\nDo you want to import these settings?")
                                     .replace(QLatin1String("%s"), version);
        if (Prompter().Message(TMessageKind::Confirmation, question, TMessageButtons::YesNo) == TAnswer::Yes) {
            try {
                // A "config.json" here was written by this start's language question alone: the old settings
                // are still taken over, keeping the language just chosen.
                const bool writtenThisStart = PathExists(GetDataPath(TDataPathKind::Config));
                const std::vector<std::string> notTaken = ImportLegacySettings(Config());
                if (writtenThisStart) LoadLegacySettings(Config());
                // An old file left behind without a word would look as if it had never been there.
                QStringList texts;
                for (const std::string& text : notTaken)
                    texts << Q(text);
                if (!texts.isEmpty())
                    Prompter().Message(TMessageKind::Warning, texts.join(QStringLiteral("\n\n")), TMessageButtons::Ok);
            } catch (const std::exception& error) {
                // What could be taken over is kept; the window starts with the rest as it stands.
                ShowError("Error\r\r" + Q(error.what()));
            }
        }
    }
    ApplySettings();
}

void TQorvMain::ApplySettings() {
    Config().Open();
    RefreshColors();
    grid_->setShowGrid(Config().ListGrid);
    gettingStarted_->setVisible(Config().HelpGettingStarted && fileList_->Count() == 0 && folderList_->Count() == 0);
    toolStrip_->SetStartButtonLeft(Config().StartButtonLeft);
    itemList_->ShowPairRenaming();
    for (const QString& id : WebSiteCommands())
        Action(id)->setVisible(!Config().WebServiceHost.empty());
    LayoutMenus();
    UpdateBatchModeControls();
    methodPanel_->ShowQuickAdd(Config().MethodQuickAdd);
    folderPanel_->LoadFavourites();
    // Editors already in the panel take a changed font or tab size too.
    for (int i = 0; i < methodPanel_->Count(); ++i)
        if (auto* script = qobject_cast<TMethodFrameScript*>(methodPanel_->List().At(i).EditorFrame()))
            script->ApplyEditorSettings();
    methodPanel_->LayoutMethodPanel();
}

void TQorvMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstShowDone_) {
        firstShowDone_ = true;
        FirstShow();
    }
}

void TQorvMain::FirstShow() {
    CommandLine(arguments_);
    // The left panel is at least 200 pixels wide.
    QList<int> sizes = splitter_->sizes();
    if (sizes.size() == 2 && sizes[0] < 200) {
        sizes[1] = std::max(1, sizes[0] + sizes[1] - 200);
        sizes[0] = 200;
        splitter_->setSizes(sizes);
    }
    UpdateBatchModeControls();
    folderPanel_->ApplyStartSettings();
    updates_->CheckForUpdateAtStart();
    startupTimer_.start();
}

void TQorvMain::CommandLine(QStringList arguments) {
    // Relative names are taken from the current folder.
    for (QString& argument : arguments)
        argument = QDir::current().absoluteFilePath(argument);
    if (!arguments.isEmpty() && QFileInfo(arguments.front()).suffix().toLower() == "qorv") {
        methodListFromCommandLine_ = true;
        LoadMethodListFile(arguments.front(), true);
        arguments.pop_front();
    }
    if (!arguments.isEmpty()) TakeHandedOverPaths(arguments, TPathOrder::Given);
}

void TQorvMain::StartupTimerTimer() {
    // A run lets events through while it works on the methods and the collision rule that loading a list
    // replaces: the list waits until the run has ended.
    if (runs_->Running()) {
        startupTimer_.start();
        return;
    }
    const QString lastUsed = Q(GetDataPath(TDataPathKind::LastMethodList));
    if (!methodListFromCommandLine_ && QFileInfo::exists(lastUsed)) LoadMethodListFile(lastUsed, false);
}

void TQorvMain::closeEvent(QCloseEvent* event) {
    SaveOnClose();
    QMainWindow::closeEvent(event);
}

void TQorvMain::SaveOnClose() {
    if (NoSaveOnClose) return;
    TAppGuiHelper::SaveFormGeometry(this, "QorvMain");
    const QList<int> sizes = splitter_->sizes();
    if (!sizes.isEmpty()) Config().LeftPanelWidth = ScaleForDpi(sizes[0], 96, logicalDpiX());
    // Hidden quick-add buttons have no height of their own to keep.
    if (const int quickAdd = methodPanel_->QuickAddHeight(); quickAdd > 0)
        Config().MethodQuickAddHeight = ScaleForDpi(quickAdd, 96, logicalDpiY());
    Config().FolderMode = !fileMode_;
    folderPanel_->StoreSettings();
    for (const TBatchMethod* method : methodPanel_->Methods())
        Config().SetMethodDefaults(method->GetMethodName(), method->SaveToJSON());
    Config().SetMethodDefaults(outputFolder_->GetMethodName(), outputFolder_->SaveToJSON());
    Config().CommandPaletteRecent = palette_->Commands().SaveRecent();
    try {
        Config().Save();
    } catch (const std::exception& error) {
        ShowError(Tr("lang.txterror", "Error") + "\n\n" + Q(error.what()));
    }
    methodFiles_->SaveMethodListFile(Q(GetDataPath(TDataPathKind::LastMethodList)), false);
    // The undo file of older versions, in "data" beside the program; undo lists live in the data folder now.
    QFile::remove(Q(GetDataPath(TDataPathKind::ProgramFolder) + "data/undo.dat"));
    grid_->Helper().ClearItems();
}

QAction* TQorvMain::Action(const QString& id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

} // namespace qorv
