// The command palette's model: captions, finding by letters in order, and the five commands run last.
#include "gui/core/CommandPalette.h"
#include "support/GuiTestEnvironment.h"

using namespace qorv;

// Each private slot is a separate test case on a fresh TCommandPalette, so no command or recent
// entry carries over from one slot to the next.
class CommandPaletteTest : public QObject {
    Q_OBJECT

private slots:
    void captionsAndWhatIsLeftOut() {
        TCommandPalette palette;
        const auto run = [] {};
        // The caption joins the menu and the entry text with " > " and drops the '&' and the
        // trailing "...", so "List" plus "&Mark all..." becomes "List > Mark all".
        QVERIFY(palette.AddCommand("List", "&Mark all...", run));
        QCOMPARE(palette.Commands().back()->Caption, QString("List > Mark all"));
        // With an empty menu the caption is the entry text alone.
        QVERIFY(palette.AddCommand("", "Start batch", run));
        QCOMPARE(palette.Commands().back()->Caption, QString("Start batch"));
        // An empty text, a "-" line, "More" and a bare "..." are all refused; AddCommand returns
        // false for each.
        for (const QString& text : {QString(), QString("-"), QString("More"), QString("...")})
            QVERIFY(!palette.AddCommand("List", text, run));
        QVERIFY(!palette.AddCommand("List", "No handler", nullptr));
        // Only the two accepted commands are stored; the four refused texts and the command
        // without a handler add nothing.
        QCOMPARE(palette.Commands().size(), std::size_t{2});
    }

    void lettersInOrder() {
        TCommandPalette palette;
        int started = 0;
        palette.AddCommand("", "Start batch", [&] { ++started; });
        palette.AddCommand("List", "Sort by > Random", [] {});
        // The filter matches when its letters appear in the caption in the same order: s, t and b
        // all occur in "Start batch" in that order, without regard to case.
        QVERIFY(palette.Lines("stb").contains("Start batch"));
        QVERIFY(palette.Lines("STB").contains("Start batch"));
        QVERIFY(!palette.Lines("bts").contains("Start batch"));
        // Nothing has been marked used yet, so the empty filter gives just the two commands, with
        // no recent lines and no "--" line.
        QCOMPARE(palette.Lines("").size(), 2);

        TCommand* command = palette.FindByCaption("Start batch");
        QVERIFY(command);
        command->Execute();
        QCOMPARE(started, 1);
        // FindByCaption needs the exact caption, case included, and the "--" separator line is not
        // a command.
        QVERIFY(!palette.FindByCaption("start batch"));
        QVERIFY(!palette.FindByCaption("--"));
    }

    void fiveRecentMostRecentFirst() {
        TCommandPalette palette;
        for (int i = 1; i <= 7; ++i)
            palette.AddCommand("", QStringLiteral("Command %1").arg(i), [] {});
        for (int i = 1; i <= 6; ++i)
            palette.MarkUsed(palette.FindByCaption(QStringLiteral("Command %1").arg(i)));
        // Marking Command 1 to Command 6 leaves 6, 5, 4, 3, 2, because the list keeps five and the
        // oldest entry falls off; using Command 3 again moves it to the front and gives 3, 6, 5,
        // 4, 2.
        palette.MarkUsed(palette.FindByCaption("Command 3"));
        QCOMPARE(palette.SaveRecent(),
                 (std::vector<std::string>{"Command 3", "Command 6", "Command 5", "Command 4", "Command 2"}));
        // The empty filter shows the recent ones, a "--" line, then every command.
        const QStringList lines = palette.Lines("");
        QCOMPARE(lines.mid(0, 6), (QStringList{"Command 3", "Command 6", "Command 5", "Command 4", "Command 2", "--"}));
        // The 13 lines are the five recent commands, the "--" line and all seven commands.
        QCOMPARE(lines.size(), 6 + 7);

        // After a restart they come back in palette order.
        TCommandPalette restarted;
        for (int i = 1; i <= 7; ++i)
            restarted.AddCommand("", QStringLiteral("Command %1").arg(i), [] {});
        // The loaded names come back in the order the commands were added, not in the order they
        // were saved.
        restarted.LoadRecent(palette.SaveRecent());
        QCOMPARE(restarted.SaveRecent(),
                 (std::vector<std::string>{"Command 2", "Command 3", "Command 4", "Command 5", "Command 6"}));
    }

    void recentMethodListSlotShowsItsFile() {
        TCommandPalette palette;
        QString file;
        // The lambda supplies the caption that is shown; while it returns an empty string the
        // command is left out of Lines.
        palette.AddDynamic(
            "Load > Recent > 0", [&] { return file.isEmpty() ? QString() : "Load > Recent > " + file; }, [] {});
        QCOMPARE(palette.Lines("rec"), QStringList{});
        file = "photos.qorv";
        QCOMPARE(palette.Lines("rec"), QStringList{"Load > Recent > photos.qorv"});
        QVERIFY(palette.FindByCaption("Load > Recent > photos.qorv"));
    }
};

QORV_GUI_TEST_MAIN(CommandPaletteTest)
#include "CommandPaletteTest.moc"
