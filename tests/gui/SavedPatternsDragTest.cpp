// Dragging a saved pattern in the text field value dialog, with the mouse, under an X server: Qt's drag loop
// runs only where the platform has one (the offscreen platform ends every drag at once). The saved patterns and the
// favourite folders take no drop from elsewhere.
#include "core/Config.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/main/FolderPanel.h"
#include "support/GuiTestEnvironment.h"
#include "support/WidgetTexts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace qorv;

namespace {

// Presses on entry `from` of `list`, drags to `at` in `target` and lets go there.
void DragEntryOnto(QListWidget& list, int from, QWidget& target, QPoint at) {
    QWidget* viewport = list.viewport();
    const QPoint start = list.visualItemRect(list.item(from)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The view takes the first move for the start of a drag and starts it (its own loop) at the next one, which
    // the moves and the release on the timer reach.
    QTest::mouseMove(viewport, start + QPoint(0, 1));
    bool released = false;
    QTimer::singleShot(50, &target, [&target, at, &released] {
        QTest::mouseMove(&target, at);
        QTest::mouseMove(&target, at);
        QTest::mouseRelease(&target, Qt::LeftButton, {}, at);
        released = true;
    });
    QTest::mouseMove(viewport, start + QPoint(0, QGuiApplication::styleHints()->startDragDistance() + 2));
    QTRY_VERIFY(released);
}

// Counts the drags that move over a widget, so that a test knows a refused drop was offered at all.
class TDragMovesSeen final : public QObject {
public:
    explicit TDragMovesSeen(QWidget& widget) { widget.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragMove) ++Count;
        return false;
    }
};

// Presses on entry `from`, drags to `at` in the list's viewport and lets go there.
void DragEntry(QListWidget& list, int from, QPoint at) {
    DragEntryOnto(list, from, *list.viewport(), at);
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
            QCOMPARE(test::ListTexts(*list), c.Expected);
        }
    }

    void aDropFromOutsideTheListIsRefused_data() {
        QTest::addColumn<bool>("patterns");
        QTest::newRow("saved patterns") << true;
        QTest::newRow("favourite folders") << false;
    }

    // An entry of another list dragged onto the third entry, with the first one current: the list takes only
    // its own entries, so nothing moves.
    void aDropFromOutsideTheListIsRefused() {
        QFETCH(bool, patterns);
        const QStringList names{"a", "b", "c", "d"};
        Config().Patterns = {"a", "b", "c", "d"};
        Config().FavouriteFolders.clear();
        for (const QString& name : names)
            Config().FavouriteFolders.push_back({name.toStdString(), "/" + name.toStdString()});
        std::unique_ptr<QWidget> owner;
        QListWidget* list = nullptr;
        if (patterns) {
            owner = std::make_unique<TInsertTagWnd>(nullptr);
            list = owner->findChild<QListWidget*>("lstPatterns");
        } else {
            auto panel = std::make_unique<TFolderPanel>(nullptr);
            list = panel->Favourites();
            owner = std::move(panel);
        }
        owner->resize(400, 600);
        owner->move(450, 0);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        QListWidget outside;
        outside.addItem("from elsewhere");
        outside.setDragEnabled(true);
        outside.setGeometry(0, 0, 300, 200);
        outside.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outside));

        const QRect third = list->visualItemRect(list->item(2));
        QVERIFY(list->viewport()->rect().contains(third));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(list->currentRow(), 0);
        TDragMovesSeen seen(*list->viewport());
        DragEntryOnto(outside, 0, *list->viewport(), third.center());
        QVERIFY2(seen.Count > 0, "the drag never moved over the list");
        QCOMPARE(test::ListTexts(*list), names);
        QCOMPARE(Config().FavouriteFolders.front().Name, std::string("a"));
    }
};

QORV_GUI_TEST_MAIN(SavedPatternsDragTest)
#include "SavedPatternsDragTest.moc"
