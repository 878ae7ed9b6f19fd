// The console command built for a method list: the options in order, and quoting that keeps every name a
// single word a shell never runs — checked by running the built script with sh on hostile names.
#include "gui/core/CommandLineBuilder.h"
#include "support/GuiTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace qorv;

class CommandLineBuilderTest : public QObject {
    Q_OBJECT

private slots:
    // The command names a console program that is there: installed beside the desktop program, or in a build
    // tree's console/ folder beside gui/; a file that cannot run does not count.
    void consoleProgramIsTheOneThatIsThere() {
        // QTemporaryDir deletes the whole tree when it goes out of scope at the end of the test.
        QTemporaryDir root;
        const QDir tree(root.path());
        // bin stands for an installation, while build/gui and build/console stand for a build
        // tree.
        QVERIFY(tree.mkpath("bin") && tree.mkpath("build/gui") && tree.mkpath("build/console"));
        // place creates an empty file. Its executable flag decides whether the owner may execute
        // the file, which FindConsoleProgram takes into account.
        const auto place = [&](const QString& relative, bool executable) {
            QFile file(tree.filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           : QFile::ReadOwner | QFile::WriteOwner);
        };
        place("bin/qorvc", true);
        place("build/console/qorvc", true);
        // From bin, the program beside it is found.
        QCOMPARE(FindConsoleProgram(tree.filePath("bin")), tree.filePath("bin/qorvc"));
        // From build/gui, with no program beside it, the one in the sibling console folder is
        // found.
        QCOMPARE(FindConsoleProgram(tree.filePath("build/gui")), tree.filePath("build/console/qorvc"));
        place("build/gui/qorvc", false);
        // A file beside gui that cannot run is passed over, and the console folder's program is
        // still returned.
        QCOMPARE(FindConsoleProgram(tree.filePath("build/gui")), tree.filePath("build/console/qorvc"));
        QVERIFY(QFile::remove(tree.filePath("build/console/qorvc")));
        // Nowhere: the place an installation puts it.
        QCOMPARE(FindConsoleProgram(tree.filePath("build/gui")), tree.filePath("build/gui/qorvc"));
    }

    // Each row pairs a text with its expected quoting. Plain words and paths stay bare, while
    // blanks, masks and shell characters are put in single quotes.
    void shellQuote_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "files"
                               << "files";
        QTest::newRow("path") << "/home/me/photos"
                              << "/home/me/photos";
        // Empty text becomes '' so that it stays one argument instead of vanishing.
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("blank") << "My Files"
                               << "'My Files'";
        QTest::newRow("mask") << "*.jpg"
                              << "'*.jpg'";
        // A single quote cannot appear inside single quotes. The quoting therefore closes the
        // quote, adds an escaped quote and reopens it, so "it's" becomes 'it'\''s'.
        QTest::newRow("single quote") << "it's"
                                      << "'it'\\''s'";
        QTest::newRow("dollar and backticks") << "$(rm -rf x)`id`"
                                              << "'$(rm -rf x)`id`'";
        QTest::newRow("semicolon list") << "a.txt;b c.txt"
                                        << "'a.txt;b c.txt'";
    }
    void shellQuote() {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(ShellQuote(text), quoted);
    }

    void optionsInOrder() {
        TCommandLineOptions options;
        options.Program = "/opt/my tools/qorvc";
        // With only Program set, the command shows the defaults "-t files" and "-m rename", and
        // the program path is quoted because of its blank.
        QCOMPARE(BuildCommand(options), QString("'/opt/my tools/qorvc' -t files -m rename"));

        options.Path = "/home/me/My Files";
        options.Subfolders = true;
        options.Mask = "*.jpg";
        options.Order = "size";
        options.Reverse = true;
        // A destination in rename mode does not appear in the expected command.
        options.Destination = "/ignored/for/rename";
        QCOMPARE(BuildCommand(options), QString("'/opt/my tools/qorvc' -t files -p '/home/me/My Files' -s -msk '*.jpg' "
                                                "-o size -od -m rename"));

        // In list mode, -e with the list file comes first and folders replaces files. The items
        // are joined with ';' and the empty one is dropped. Batch mode 2 writes copy, followed by
        // -d, and Path, -s and -msk are left out.
        options.Source = TItemSource::List;
        options.Items = {"a.txt", "", "b c.txt"};
        options.BatchMode = 2;
        options.MethodListFile = "/l.qorv";
        options.Folders = true;
        QCOMPARE(CommandArguments(options), (QStringList{"-e", "/l.qorv", "-t", "folders", "-f", "a.txt;b c.txt", "-o",
                                                         "size", "-od", "-m", "copy", "-d", "/ignored/for/rename"}));
    }

    void builtScriptRenamesHostileNamesAndRunsNothing() {
        QTemporaryDir folder;
        // Folder and file names hold quotes, $, backticks and command substitutions. Any expansion
        // by sh would create a file named pwned, pwned2 or pwned3.
        const QString files = folder.path() + "/it's $HOME `touch pwned` \"x\"";
        QVERIFY(QDir().mkpath(files));
        const QStringList names{"a'b.txt", "$(touch pwned2).txt", "`touch pwned3`.txt"};
        for (const QString& name : names) {
            QFile file(files + '/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString list = folder.path() + "/list $x.qorv";
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A one-method list that renames each item to "new <Inc Nr:1>", which gives new 1.txt
            // to new 3.txt.
            file.write(R"({"type": "preset", "methods": [{"methodname": "newname", "mask": "new <Inc Nr:1>"}]})");
        }
        TCommandLineOptions options;
        options.Program = QORV_CONSOLE_PROGRAM;
        options.MethodListFile = list;
        options.Source = TItemSource::List;
        for (const QString& name : names)
            options.Items << files + '/' + name;
        const QString script = folder.path() + "/run.sh";
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(BuildScript(options).toUtf8());
        }
        QProcess shell;
        shell.setWorkingDirectory(folder.path());
        // sh runs the script from the temporary folder, so a planted file made with a relative
        // name would land there or in the files folder. Both places are checked.
        shell.start("sh", {script});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 0);
        QStringList renamed = QDir(files).entryList(QDir::Files, QDir::Name);
        // entryList sorts by name, so the three renamed files come out in number order.
        QCOMPARE(renamed, (QStringList{"new 1.txt", "new 2.txt", "new 3.txt"}));
        for (const char* planted : {"pwned", "pwned2", "pwned3"}) {
            QVERIFY(!QFile::exists(folder.path() + '/' + planted));
            QVERIFY(!QFile::exists(files + '/' + planted));
        }
    }
};

QORV_GUI_TEST_MAIN(CommandLineBuilderTest)
#include "CommandLineBuilderTest.moc"
