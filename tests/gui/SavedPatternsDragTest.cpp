// Dragging a saved pattern in the text field value dialog, with the mouse, under an X server: Qt's drag loop
// runs only where the platform has one (the offscreen platform ends every drag at once).
#include "core/Config.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "support/GuiTestEnvironment.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

using namespace qorv;

namespace {

QStringList Entries(const QListWidget& list) {
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries << list.item(row)->text();
    return entries;
}

// Presses on entry `from`, drags to `at` in the list's viewport and lets go there.
void DragEntry(QListWidget& list, int from, QPoint at) {
    QWidget* viewport = list.viewport();
    const QPoint start = list.visualItemRect(list.item(from)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The view takes the first move for the start of a drag and starts it (its own loop) at the next one, which
    // the moves and the release on the timer reach.
    QTest::mouseMove(viewport, start + QPoint(0, 1));
    bool released = false;
    QTimer::singleShot(50, viewport, [viewport, at, &released] {
        QTest::mouseMove(viewport, at);
        QTest::mouseMove(viewport, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        released = true;
    });
    QTest::mouseMove(viewport, start + QPoint(0, QGuiApplication::styleHints()->startDragDistance() + 2));
    QTRY_VERIFY(released);
}

} // namespace

class SavedPatternsDragTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server (xvfb-run)");
    }

    // The dragged entry takes the place of the entry it is dropped on, whichever half of that entry the mouse
    // is over; a drop on itself or below the last entry changes nothing.
    void droppedEntryTakesThePlaceOfTheEntryUnderTheMouse() {
        struct TCase {
            int From;
            int Onto;        // -1: below the last entry
            double Fraction; // of the target entry's height, from its top
            QStringList Expected;
        };
        const TCase cases[] = {
            {0, 2, 0.2, {"b", "c", "a", "d"}}, {0, 2, 0.8, {"b", "c", "a", "d"}}, {3, 1, 0.2, {"a", "d", "b", "c"}},
            {3, 1, 0.8, {"a", "d", "b", "c"}}, {1, 1, 0.5, {"a", "b", "c", "d"}}, {1, -1, 0.5, {"a", "b", "c", "d"}},
        };
        for (const TCase& c : cases) {
            Config().Patterns = {"a", "b", "c", "d"};
            TInsertTagWnd dialog(nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* list = dialog.findChild<QListWidget*>("lstPatterns");
            QRect target = list->visualItemRect(list->item(c.Onto >= 0 ? c.Onto : list->count() - 1));
            if (c.Onto < 0) target.translate(0, 2 * target.height());
            const QPoint at(target.center().x(), target.top() + static_cast<int>(target.height() * c.Fraction));
            DragEntry(*list, c.From, at);
            QCOMPARE(Entries(*list), c.Expected);
        }
    }
};

QORV_GUI_TEST_MAIN(SavedPatternsDragTest)
#include "SavedPatternsDragTest.moc"
