// Makes the screenshots of the desktop program's windows into a folder (docs/screenshots by default), each on
// sample files in a temporary home. Run through scripts/screenshots, under a virtual X server.
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/GuiText.h"
#include "gui/core/MetadataBatchModel.h"
#include "gui/core/MethodCatalogue.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/ColumnChooserDialog.h"
#include "gui/dialogs/CommandLineDialog.h"
#include "gui/dialogs/CsvImportDataDialog.h"
#include "gui/dialogs/CsvImportNamesDialog.h"
#include "gui/dialogs/ExportDialog.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/dialogs/JSScriptWindow.h"
#include "gui/dialogs/MetadataWriter.h"
#include "gui/dialogs/MethodFrame.h"
#include "gui/dialogs/MethodFrameFactory.h"
#include "gui/dialogs/MethodHeaderFrame.h"
#include "gui/dialogs/NameCollisionRuleDialog.h"
#include "gui/dialogs/ProgressWindow.h"
#include "gui/dialogs/SettingsDialog.h"
#include "gui/dialogs/TargetFileActionsDialog.h"
#include "gui/dialogs/UndoWindow.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/BatchRunnerGui.h"
#include "gui/main/CommandPaletteBar.h"
#include "gui/main/FolderPanel.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/QorvMain.h"
#include "methods/MethodPersist.h"
#include "methods/Replace.h"
#include "methods/Script.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <memory>

using namespace qorv;

namespace {

QStringList SampleFiles(const QString& folder) {
    QDir(folder).mkpath("Holiday 2026");
    QStringList names;
    const char* samples[] = {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.JPG", "notes.txt",   "Report final.pdf",
                             "song.mp3",     "clip.mp4",     "IMG_0004.png", "archive.zip", "budget.ods"};
    for (const char* sample : samples) {
        const QString name = folder + "/Holiday 2026/" + sample;
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write("sample");
        names << name;
    }
    return names;
}

void Shoot(QWidget& window, const QString& folder, const QString& name) {
    QApplication::processEvents();
    QTest::qWait(100);
    const QString path = folder + "/" + name + ".png";
    window.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// The window as it first opens on a small screen (the virtual screen is 1024 × 640) under a window manager,
// and the three largest dialogs over it: every command and caption must show whole. `suffix` names the look.
int SmallScreenShots(const QString& out, const QString& examples, const test::TGuiTestEnvironment& environment,
                     const QString& suffix) {
    TQorvMain window;
    window.NoSaveOnClose = true;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    window.LoadMethodListFile(examples + "/example.qorv", true);
    window.AddFiles(SampleFiles(environment.Root()));
    window.RunBatch(true);
    Shoot(window, out, "main-window-" + suffix);
    {
        TSettingsDialog settings(&window);
        settings.show();
        Shoot(settings, out, "settings-" + suffix);
    }
    {
        TBatchList photos;
        for (const QString& name : SampleFiles(environment.Root() + "/small"))
            photos.Add(std::make_unique<TRenInfo>(S(name), true));
        TRunContext context;
        TMetaDataBatchForm writer(&window, photos, context);
        writer.show();
        Shoot(writer, out, "metadata-writer-" + suffix);
        const TColumnList* columns = window.Grid().Helper().Columns();
        if (!columns) return 1;
        TfrmExport exportDialog(&window, *columns, window.CurrentList());
        exportDialog.show();
        Shoot(exportDialog, out, "export-dialog-" + suffix);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    test::TGuiTestEnvironment environment;
    QApplication application(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    const QString examples = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("examples");
    QDir().mkpath(out);
    test::TScriptedPrompter prompter;
    Config().Language = "en";
    Config().SkipPreRenaming = true;
    // "small" and "dark": the first window on a 1024 × 640 screen in the light and the dark look only.
    const QString look = qEnvironmentVariable("QORV_SHOTS");
    if (!look.isEmpty()) {
        Config().Save(); // the window reads the settings file again when it applies it
        TAppGuiHelper::SetColorModeAtStart(look == "dark" ? "dark" : "light");
        TAppGuiHelper::InitThemeColors();
        return SmallScreenShots(out, examples, environment, look == "dark" ? "dark" : "1024x640");
    }
    TAppGuiHelper::InitThemeColors();

    TQorvMain window;
    window.NoSaveOnClose = true;
    window.resize(1200, 640);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    window.LoadMethodListFile(examples + "/example.qorv", true);
    window.AddFiles(SampleFiles(environment.Root()));
    window.CurrentList().GetItem(3).Checked = false;
    window.RunBatch(true);
    Shoot(window, out, "main-window");

    for (const char* sizing : {"normal", "supercompact"}) {
        Config().SetMenuSizing(sizing);
        window.LayoutMenus();
        Shoot(window, out, QStringLiteral("main-window-%1").arg(sizing));
    }
    Config().SetMenuSizing("compact");
    window.LayoutMenus();

    // The command palette open on a few typed letters.
    window.CommandPalette().Open();
    window.CommandPalette().Edit()->setText("mark");
    Shoot(window, out, "command-palette");
    window.CommandPalette().Collapse();

    // The folder panel on the sample folder, with two favourites.
    Config().FavouriteFolders = {{"Holiday", S(environment.Root() + "/Holiday 2026")}, {"Home", S(environment.Root())}};
    window.FolderPanel().LoadFavourites();
    window.FolderPanel().SetShowFavourites(true);
    window.LeftPages().ShowPage(1);
    window.FolderPanel().GoTo(environment.Root() + "/Holiday 2026");
    QTest::qWait(600);
    Shoot(window, out, "folder-panel");
    window.LeftPages().ShowPage(0);

    // Three methods, the second switched off and the third open.
    window.MethodPanel().ClearMethods();
    const nlohmann::ordered_json first{{"replace", "IMG_"}, {"replacewith", "Photo "}};
    const nlohmann::ordered_json second{{"active", false}, {"mask", "<Name>-<Inc Nr:1>"}};
    const nlohmann::ordered_json third{{"replace", "_"}, {"replacewith", " "}};
    window.MethodPanel().AddMethod("replace", false, &first);
    window.MethodPanel().AddMethod("newname", false, &second);
    window.MethodPanel().AddMethod("replace", true, &third);
    window.RunBatch(true);
    Shoot(*window.findChild<QWidget*>("pnlLeft"), out, "method-panel");

    // A real run leaves an undo job; one of its files is then renamed by hand, so that its row reads in error.
    Config().SetMenuSizing("normal");
    window.LayoutMenus();
    window.RunBatch(false);
    {
        TUndoBatchForm undo(&window);
        undo.resize(980, 420);
        undo.show();
        undo.SelectJob(0);
        undo.WaitForEntries();
        if (QTreeWidget* entries = undo.EntriesList(); entries->topLevelItemCount() > 2) {
            const QString renamed = entries->topLevelItem(1)->text(4) + entries->topLevelItem(1)->text(1);
            QFile::rename(renamed, renamed + ".moved");
            undo.SelectJob(0);
            undo.WaitForEntries();
            entries->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        }
        Shoot(undo, out, "undo-window");
        // Undone with every row checked: the row whose file was moved away says why it stays.
        undo.CheckAll();
        undo.UndoSelectedJob();
        Shoot(undo, out, "undo-window-reason");
    }

    // Files in the way of a run, one of whose prefixed names is taken as well, another left out.
    {
        const QString folder = environment.Root() + "/Holiday 2026/in the way/";
        QDir().mkpath(folder);
        TBatchList targets;
        for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg", "notes.txt", "old_notes.txt", "clip.mp4"}) {
            QFile file(folder + name);
            file.open(QIODevice::WriteOnly);
            file.write("sample");
            if (QString(name).startsWith("old_")) continue;
            targets.Add(std::make_unique<TRenInfo>(S(folder + name), true));
        }
        Config().TargetFileActionsRenameOption = "prefix";
        Config().TargetFileActionsRenamePattern = "old_";
        TfrmTargetFilesAction actions(&window, targets);
        actions.SetAction(3);
        actions.resize(900, 360);
        actions.show();
        QTest::qWait(600);
        if (QTreeWidgetItem* row = actions.FilesList()->topLevelItem(3)) row->setCheckState(0, Qt::Unchecked);
        QTest::qWait(600);
        Shoot(actions, out, "target-file-actions");
    }

    // A run stopped after its third item: the progress window stays and says so.
    {
        window.AddFiles(SampleFiles(environment.Root() + "/stopped"));
        QTimer::singleShot(0, [] {
            TProgress* running = TBatchRunnerGUI::ProgressWindow();
            QObject::connect(running, &TProgress::stepped, [running](int position) {
                if (position == 3) running->StopButton()->click();
            });
        });
        window.StartBatch();
        TProgress* stopped = TBatchRunnerGUI::ProgressWindow();
        if (!stopped) return 1;
        stopped->resize(520, 280);
        Shoot(*stopped, out, "progress-window-stopped");
        stopped->OkButton()->click();
        window.ItemList().ClearItems();
    }

    // A real run whose summary stays open, then the result panel under the grid.
    Config().SetMenuSizing("compact");
    window.LayoutMenus();
    Config().AddFilesAfterBatch = 100;
    window.AddFiles(SampleFiles(environment.Root() + "/second"));
    window.StartBatch();
    TProgress* progress = TBatchRunnerGUI::ProgressWindow();
    if (!progress) return 1;
    progress->resize(520, 280);
    Shoot(*progress, out, "progress-window");
    progress->OkButton()->click();
    Shoot(window, out, "result-panel");

    // A test run in which one new name is taken by a file that stays: the errors bar.
    TBatchMethodPersist::TMethods methods;
    auto replace = std::make_unique<TBatchMethodReplace>();
    replace->ReplaceText = "0001";
    replace->ReplaceWith = "0002";
    methods.push_back(std::move(replace));
    const QString list = environment.Root() + "/collide.qorv";
    TBatchMethodPersist::SaveToFile(list.toStdString(), methods, nullptr, BatchModeRename, "", false);
    window.LoadMethodListFile(list, true);
    QStringList more = SampleFiles(environment.Root() + "/more");
    more.removeAt(1); // IMG_0002.jpg stays out of the list, so the new name of IMG_0001.jpg is taken
    window.AddFiles(more);
    window.RunBatch(true);
    Shoot(window, out, "errors-bar");

    // Each method kind's editor as the method panel shows it, with its title bar.
    for (const TMethodIndexEntry& entry : GetMethodIndex()) {
        if (entry.IsSeparator()) continue;
        std::unique_ptr<TBatchMethod> method = entry.Create();
        QWidget host;
        host.setObjectName("frameHost");
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        auto* header = new TMethodHeaderFrame(&host);
        TMethodFrame* frame = CreateMethodFrame(*method, &host);
        LetListsShrink(frame);
        header->SetEditorFrame(frame);
        header->SetMethod(method.get());
        header->SetExpanded(true);
        layout->addWidget(header);
        layout->addWidget(frame);
        host.setFixedWidth(340); // a narrow method panel
        host.show();
        host.adjustSize();
        Shoot(host, out, QStringLiteral("frame-%1").arg(Q(entry.MethodId)));
    }

    // The text field value dialog on a field holding a pattern with a tag left open.
    {
        QLineEdit field("<Img Year>-<Name");
        TInsertTagWnd dialog(nullptr);
        dialog.SetTargetEdit(&field);
        dialog.resize(520, 560);
        dialog.show();
        QTest::qWait(400);
        Shoot(dialog, out, "text-field-value");
    }

    // The export dialog, and both CSV imports on small CSV files of the sample names.
    {
        const TColumnList* columns = window.Grid().Helper().Columns();
        if (!columns) return 1;
        TfrmExport exportDialog(nullptr, *columns, window.CurrentList());
        exportDialog.FileNameEdit()->setText(environment.Root() + "/list.csv");
        exportDialog.resize(480, 500);
        exportDialog.show();
        Shoot(exportDialog, out, "export-dialog");

        SampleFiles(environment.Root() + "/csv"); // fresh files: the runs above renamed the first ones
        const QString folder = environment.Root() + "/csv/Holiday 2026";
        const auto writeCsv = [&](const QString& name, const QByteArray& text) {
            QFile file(environment.Root() + "/" + name);
            file.open(QIODevice::WriteOnly);
            file.write(text);
            return file.fileName();
        };
        TfrmCSVImport names(nullptr, false);
        names.SeparatorEdit()->setText(";");
        names.BaseFolderEdit()->setText(folder);
        names.FileNameEdit()->setText(writeCsv("names.csv", "IMG_0001.jpg;Beach.jpg\nIMG_0002.jpg;Harbour.jpg\n"
                                                            "IMG_0009.jpg;Sunset.jpg\nnotes.txt;Packing list.txt\n"));
        names.LoadFile();
        names.resize(640, 480);
        names.show();
        Shoot(names, out, "csv-import");

        TfrmCSVImportData data(nullptr, window.CurrentList().Items());
        data.HeaderBox()->setChecked(true);
        data.FileNameEdit()->setText(
            writeCsv("data.csv", "Title;Place;Year\nBeach;Lagos;2026\nHarbour;Porto;2026\nSunset;Sagres;2025\n"));
        data.LoadFile();
        data.resize(640, 420);
        data.show();
        Shoot(data, out, "csv-import-data");
    }

    // The metadata batch writer with a pattern and a cleared value previewed (ExifTool answered in code).
    {
        struct TSampleExifTool final : TMetadataTool {
            std::vector<std::string> WritableFields() override { return {"Artist", "Copyright", "Title"}; }
            bool IsWritableExtension(std::string_view extension) override {
                return extension == ".jpg" || extension == ".png";
            }
            void ReadValues(const std::vector<TRenInfo*>& items) override {
                int number = 0;
                for (TRenInfo* item : items) {
                    TRenInfoDetails& details = item->EditDetails();
                    details.ExifToolLoaded = true;
                    details.ExifToolValues.AddValue("Artist", ++number % 2 ? "Ann Example" : "B. Sample");
                    details.ExifToolValues.AddValue("Title", "Holiday");
                }
            }
            TFieldWrite WriteField(const std::string&, const std::string&, const std::string& value) override {
                return {true, value};
            }
        };
        TBatchList photos;
        for (const QString& name : SampleFiles(environment.Root() + "/writer"))
            photos.Add(std::make_unique<TRenInfo>(S(name), true));
        TRunContext context;
        TMetaDataBatchForm writer(&window, photos, context, std::make_shared<TSampleExifTool>());
        writer.resize(1020, 400);
        writer.show();
        writer.ChooseField("Artist");
        writer.Model()->setData(writer.Model()->index(0, TMetadataBatchModel::NewValue), "<Name> by Ann Example");
        writer.Model()->setData(writer.Model()->index(2, TMetadataBatchModel::NewValue), "");
        writer.UpdatePreview();
        Shoot(writer, out, "metadata-writer");
    }

    // The column chooser on the grid's file columns with one entry selected, and the command-line builder for
    // the example list on a folder, sorted by size in reverse.
    {
        TColumnChooserDialog columns(&window, Config().FileColumns, true,
                                     {"Artist", "DateTimeOriginal", "ImageWidth", "Model"});
        columns.SelectedList()->setCurrentRow(1);
        columns.show();
        Shoot(columns, out, "column-chooser");

        TCommandLineDialog command(&window, "/usr/bin/qorvc");
        command.findChild<QLineEdit*>("edtMethodListFile")->setText("/home/me/methods/photos.qorv");
        command.findChild<QLineEdit*>("edtPath")->setText("/home/me/Pictures/Holiday 2026");
        command.findChild<QCheckBox*>("chkAlsoAddSubs")->setChecked(true);
        command.findChild<QLineEdit*>("edtItemMask")->setText("*.jpg");
        command.findChild<QComboBox*>("cbItemOrder")->setCurrentText("size");
        command.findChild<QCheckBox*>("chkItemOrderReverse")->setChecked(true);
        command.show();
        Shoot(command, out, "command-line");
    }

    // The settings dialog, one shot per page.
    {
        Config().Language = "en";
        TSettingsDialog settings(&window);
        settings.show();
        const char* pages[] = {"environment", "program", "renaming", "media-files", "script-editor"};
        for (int page = 0; page < settings.Pages()->count() && page < int(std::size(pages)); ++page) {
            settings.Pages()->setCurrentIndex(page);
            Shoot(settings, out, QStringLiteral("settings-%1").arg(pages[page]));
        }
    }

    // The item details and the preview page of a photo with camera data in its EXIF, XMP and IPTC blocks.
    {
        const QString folder = environment.Root() + "/Photos";
        QDir().mkpath(folder);
        const QString photo = folder + "/Harbour at dusk.jpg";
        QImage picture(960, 640, QImage::Format_RGB32);
        {
            QPainter painter(&picture);
            QLinearGradient sky(0, 0, 0, 400);
            sky.setColorAt(0, QColor(40, 60, 120));
            sky.setColorAt(1, QColor(250, 150, 90));
            painter.fillRect(0, 0, 960, 400, sky);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 210, 120));
            painter.drawEllipse(QPoint(620, 390), 60, 60);
            QLinearGradient sea(0, 400, 0, 640);
            sea.setColorAt(0, QColor(30, 70, 110));
            sea.setColorAt(1, QColor(10, 30, 60));
            painter.fillRect(0, 400, 960, 240, sea);
            painter.setBrush(QColor(45, 35, 35));
            painter.drawRect(0, 370, 320, 50);
            painter.drawRect(260, 300, 14, 70);
        }
        picture.save(photo, "JPEG", 90);
        QProcess exifTool;
        exifTool.start("exiftool",
                       {"-q", "-overwrite_original", "-Make=Qorv Optics", "-Model=QX-100",
                        "-DateTimeOriginal=2026:07:14 21:05:33", "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200",
                        "-FocalLength=35", "-XMP-dc:Title=Harbour at dusk", "-IPTC:City=Porto", photo});
        exifTool.waitForFinished(30000);
        window.AddFiles({photo});
        TItemGridView& grid = window.Grid();
        for (int row = 0; row < window.CurrentList().Count(); ++row)
            if (Q(window.CurrentList().GetItem(row).FullPath) == photo) {
                grid.setCurrentIndex(grid.model()->index(row, 1));
                grid.selectRow(row);
            }
        QWidget& left = *window.findChild<QWidget*>("pnlLeft");
        window.LeftPages().ShowPage(TLeftPanelPages::kPageDetails);
        QTest::qWait(400);
        Shoot(left, out, "item-details");
        window.LeftPages().ShowPage(TLeftPanelPages::kPagePreview);
        QTest::qWait(400);
        Shoot(left, out, "item-preview");
        window.LeftPages().ShowPage(0);
    }

    // Move mode: the output folder with its browse and tag buttons.
    {
        auto* modes = window.findChild<QComboBox*>("cbBatchMode");
        for (const TBatchMode mode : {BatchModeMove, BatchModeRename}) {
            modes->setCurrentIndex(modes->findData(int(mode)));
            emit modes->activated(modes->currentIndex());
            if (mode != BatchModeMove) continue;
            window.findChild<QLineEdit*>("edtOutputFolder")->setText("/home/me/Pictures/<Year>");
            Shoot(*window.findChild<QWidget*>("pnlBatchMode"), out, "output-folder-row");
        }
    }

    // The about box (with a site configured, so that its links show), the name-collision rule dialog, and the
    // script window with the completion list open after "item.".
    {
        Config().WebServiceHost = "www.mossgate.example";
        {
            TAbout about(&window);
            about.show();
            Shoot(about, out, "about");
        }
        Config().WebServiceHost.clear();
        {
            QStringList rules;
            for (const std::string& name : TNameCollisionRuleManager().GetDisplayNames())
                rules << Q(name);
            TfrmNameCollisionRule dialog(&window);
            dialog.SetRules(rules, 2);
            dialog.SetValues("_", "", "1");
            dialog.show();
            Shoot(dialog, out, "name-collision-rule");
        }
        {
            TfrmJSScript script(&window);
            script.ShowDescription(TfrmJSScript::TDescription::Script);
            script.SetScriptLabels("function(index, item) {", "}");
            script.SetScript("// The name, a dash and another of the item's values\nreturn item.name + ' - ' + item.");
            script.resize(720, 460);
            script.show();
            QTest::qWait(200);
            QsciScintilla* editor = script.Editor();
            editor->setFocus();
            const int last = editor->lines() - 1;
            editor->setCursorPosition(last, static_cast<int>(editor->text(last).length()));
            QStringList entries;
            for (const std::string& entry : TScriptRun::GetCompletionItems("item"))
                entries << Q(entry);
            editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 12);
            editor->showUserList(1, entries);
            QTest::qWait(200);
            // The list is a window of its own: painted into the shot where it stands.
            QPixmap shot = script.grab();
            QPainter painter(&shot);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != &script && top->isVisible() && qobject_cast<QListWidget*>(top))
                    painter.drawPixmap(script.mapFromGlobal(top->mapToGlobal(QPoint())), top->grab());
            painter.end();
            const QString path = out + "/script-window.png";
            shot.save(path);
            std::printf("%s\n", qPrintable(path));
        }
    }
    return 0;
}
