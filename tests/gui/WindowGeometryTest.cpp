/*
 * Checks the rules that save and restore window geometry. ScaleForDpi converts a length between
 * two dpi values. PlanRestore turns a saved TWindowSize and the current screen facts into an
 * optional position, an optional size and a maximize flag. StoreGeometry writes a window's current
 * state back into the entry. Saved sizes are kept in 96-dpi units, so a restore scales them up and
 * a store scales them down. The helpers build an entry and a 1920x1080 desktop with a chosen
 * monitor count and dpi, and with or without sizing and maximizing.
 */
#include "gui/core/WindowGeometry.h"

#include "support/GuiTestEnvironment.h"

#include <optional>

using namespace qorv;

namespace {

// By default the entry has one monitor and is not maximized.
TWindowSize EntryWindowGeometry(int width, int height, int left, int top, int monitors = 1, bool maximized = false) {
    TWindowSize entry;
    entry.Width = width;
    entry.Height = height;
    entry.Left = left;
    entry.Top = top;
    entry.Monitors = monitors;
    entry.Maximized = maximized;
    return entry;
}

TGeometryFacts Screen(int monitors = 1, int dpi = 96, bool sizeable = true, bool maximizable = true) {
    // The aggregate's fields come in this order: desktop rectangle, monitor count, dpi, sizeable,
    // maximizable.
    return {QRect(0, 0, 1920, 1080), monitors, dpi, sizeable, maximizable};
}

} // namespace

class WindowGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void scaleMultipliesFirstAndRoundsHalvesAwayFromZero() {
        struct Case {
            int value, to, from, expected;
        };
        // Each case is value*to/from, with halves rounded away from zero. For example, 1*144/96 is
        // 1.5, giving 2, and -1.5 gives -2. 5*96/192 is 2.5, giving 3. 101*96/144 is 67.33, giving
        // 67. 1000000000*144 overflows 32 bits.
        const Case cases[] = {
            {1, 144, 96, 2},    {-1, 144, 96, -2},
            {5, 96, 192, 3},    {-5, 96, 192, -3},
            {7, 96, 96, 7},     {100, 120, 96, 125},
            {101, 96, 144, 67}, {1000000000, 144, 96, 1500000000}, // the product needs 64 bits
        };
        for (const Case& c : cases)
            QCOMPARE(ScaleForDpi(c.value, c.to, c.from), c.expected);
    }

    void restore_data() {
        QTest::addColumn<TWindowSize>("saved");
        QTest::addColumn<TGeometryFacts>("facts");
        QTest::addColumn<std::optional<QPoint>>("position");
        QTest::addColumn<std::optional<QSize>>("size");
        QTest::addColumn<bool>("maximize");
        const std::optional<QPoint> noPosition;
        const std::optional<QSize> noSize;

        // A default entry gives neither position nor size. A width or height of 99 drops only the
        // size.
        QTest::newRow("never saved: owner or design position, design size")
            << TWindowSize() << Screen() << noPosition << noSize << false;
        QTest::newRow("saved geometry") << EntryWindowGeometry(500, 400, 10, 20) << Screen()
                                        << std::optional(QPoint(10, 20)) << std::optional(QSize(500, 400)) << false;
        QTest::newRow("width 99 keeps the design size")
            << EntryWindowGeometry(99, 400, 10, 20) << Screen() << std::optional(QPoint(10, 20)) << noSize << false;
        QTest::newRow("height 99 keeps the design size")
            << EntryWindowGeometry(500, 99, 10, 20) << Screen() << std::optional(QPoint(10, 20)) << noSize << false;
        // Left -5 lies off this desktop, which starts at 0, so the position goes and the size
        // stays.
        QTest::newRow("left -5: size without position") << EntryWindowGeometry(500, 400, -5, 20) << Screen()
                                                        << noPosition << std::optional(QSize(500, 400)) << false;
        // A left of 1771 leaves 149 pixels on screen, which is too few. A left of 1770 leaves 150,
        // and a top of 930 also leaves 150, so that position is kept.
        QTest::newRow("too far right to grab") << EntryWindowGeometry(500, 400, 1920 - 149, 20) << Screen()
                                               << noPosition << std::optional(QSize(500, 400)) << false;
        QTest::newRow("right edge still grabbable")
            << EntryWindowGeometry(500, 400, 1920 - 150, 1080 - 150) << Screen() << std::optional(QPoint(1770, 930))
            << std::optional(QSize(500, 400)) << false;
        // A change in monitor count drops the position. A saved count of 0 matches one monitor.
        QTest::newRow("saved on two monitors, one now") << EntryWindowGeometry(500, 400, 10, 20, 2) << Screen(1)
                                                        << noPosition << std::optional(QSize(500, 400)) << false;
        QTest::newRow("monitor count 0 counts as 1")
            << EntryWindowGeometry(500, 400, 10, 20, 0) << Screen(1) << std::optional(QPoint(10, 20))
            << std::optional(QSize(500, 400)) << false;
        // The desktop runs from -1920 to 1920, so a left of -1000 is kept.
        QTest::newRow("desktop left of the primary monitor")
            << EntryWindowGeometry(500, 400, -1000, 20, 2)
            << TGeometryFacts{QRect(-1920, 0, 3840, 1080), 2, 96, true, true} << std::optional(QPoint(-1000, 20))
            << std::optional(QSize(500, 400)) << false;
        // At 144 dpi, 501 becomes 751.5, rounded to 752, and 400 becomes 600.
        QTest::newRow("sizes in 96-dpi units at 144 dpi")
            << EntryWindowGeometry(501, 400, 10, 20) << Screen(1, 144) << std::optional(QPoint(10, 20))
            << std::optional(QSize(752, 600)) << false;
        QTest::newRow("maximized with its normal geometry")
            << EntryWindowGeometry(500, 400, 10, 20, 1, true) << Screen() << std::optional(QPoint(10, 20))
            << std::optional(QSize(500, 400)) << true;
        // Without a maximize box the flag is ignored. A window that cannot be sized gets no size
        // and no maximize either.
        QTest::newRow("maximized entry, no maximize box")
            << EntryWindowGeometry(500, 400, 10, 20, 1, true) << Screen(1, 96, true, false)
            << std::optional(QPoint(10, 20)) << std::optional(QSize(500, 400)) << false;
        QTest::newRow("fixed-size dialog is never resized")
            << EntryWindowGeometry(500, 400, 10, 20, 1, true) << Screen(1, 96, false, false)
            << std::optional(QPoint(10, 20)) << noSize << false;
    }

    void restore() {
        QFETCH(TWindowSize, saved);
        QFETCH(TGeometryFacts, facts);
        QFETCH(std::optional<QPoint>, position);
        QFETCH(std::optional<QSize>, size);
        QFETCH(bool, maximize);
        const TGeometryRestore plan = PlanRestore(saved, facts);
        QCOMPARE(plan.Position, position);
        QCOMPARE(plan.Size, size);
        QCOMPARE(plan.Maximize, maximize);
    }

    void storeNormalWindowInDesignUnits() {
        TWindowSize entry;
        // The store scales down: 751*96/144 is 500.67, giving 501, and 600 gives 400. The position
        // is stored as given, even when negative, and the monitor count comes from the facts.
        StoreGeometry(entry, {QPoint(-30, 40), QSize(751, 600), false}, Screen(2, 144));
        QCOMPARE(std::tuple(entry.Width, entry.Height, entry.Left, entry.Top, entry.Monitors, entry.Maximized),
                 std::tuple(501, 400, -30, 40, 2, false));
    }

    void storeMaximizedKeepsTheLastNormalGeometry() {
        TWindowSize entry = EntryWindowGeometry(500, 400, 10, 20, 1, false);
        // A maximized store keeps the last normal width, height, left and top, and updates only
        // the monitor count and the flag.
        StoreGeometry(entry, {QPoint(0, 0), QSize(1920, 1050), true}, Screen(2));
        QCOMPARE(std::tuple(entry.Width, entry.Height, entry.Left, entry.Top, entry.Monitors, entry.Maximized),
                 std::tuple(500, 400, 10, 20, 2, true));
        // Opened maximized again, then closed normal: the flag goes.
        StoreGeometry(entry, {QPoint(30, 40), QSize(600, 500), false}, Screen(2));
        // A normal store takes the new geometry and clears the flag.
        QCOMPARE(std::tuple(entry.Width, entry.Height, entry.Left, entry.Top, entry.Maximized),
                 std::tuple(600, 500, 30, 40, false));
    }

    void storeFixedSizeDialogWithoutSize() {
        TWindowSize entry = EntryWindowGeometry(500, 400, 10, 20);
        StoreGeometry(entry, {QPoint(70, 80), QSize(300, 200), false}, Screen(1, 96, false, false));
        // A fixed-size window stores -1 for width and height, and restoring from that entry then
        // plans no size.
        QCOMPARE(std::tuple(entry.Width, entry.Height, entry.Left, entry.Top), std::tuple(-1, -1, 70, 80));
        QVERIFY(!PlanRestore(entry, Screen(1, 96, false, false)).Size);
    }
};

QORV_GUI_TEST_MAIN(WindowGeometryTest)
#include "WindowGeometryTest.moc"
