// The mouse wheel over the controls of a scrolling panel: an unfocused drop-down list, number box or slider lets
// the panel scroll and keeps its value, a focused one takes the wheel; the method panel's editors go by the same
// rule.
#include "gui/main/WheelGuard.h"

#include "core/Config.h"
#include "gui/dialogs/MethodFrame.h"
#include "gui/main/MethodList.h"
#include "gui/main/MethodPanel.h"
#include "gui/main/ProgramBody.h"
#include "gui/main/QorvMain.h"
#include "methods/BatchMethod.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using namespace qorv;

namespace {

// One notch of the wheel turned towards the user over the middle of `over`, as the window system delivers it: to
// the window, flagged as coming from outside, so that the toolkit finds the widget under the pointer, gives it the
// focus as its policy says and passes a wheel it ignores on to its parents.
void TurnWheel(QWidget& over) {
    QWidget* window = over.window();
    const QPoint middle = over.rect().center();
    QWheelEvent wheel(QPointF(over.mapTo(window, middle)), QPointF(over.mapToGlobal(middle)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Sent through notify: sendEvent would take the flag off.
    qApp->notify(window->windowHandle(), &wheel);
}

// Shows the window active with the focus in `widget`, as a click or Tab leaves it.
void ShowFocused(QWidget& widget) {
    widget.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.window()));
    widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget.window()));
    widget.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget.hasFocus());
}

// A control of one kind, made inside `parent`, and a text of its value.
struct TControl {
    QWidget* Widget;
    std::function<QString()> Value;
};
using TMakeControl = TControl (*)(QWidget* parent);

TControl MakeList(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->addItems({"Upper case", "Lower case", "Title case"});
    return {combo, [combo] { return combo->currentText(); }};
}

TControl MakeEditableList(QWidget* parent) {
    TControl control = MakeList(parent);
    static_cast<QComboBox*>(control.Widget)->setEditable(true);
    return control;
}

TControl MakeNumber(QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, 10);
    spin->setValue(5);
    return {spin, [spin] { return spin->text(); }};
}

TControl MakeDate(QWidget* parent) {
    auto* date = new QDateEdit(QDate(2020, 6, 15), parent);
    return {date, [date] { return date->text(); }};
}

TControl MakeSlider(QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setValue(50);
    return {slider, [slider] { return QString::number(slider->value()); }};
}

} // namespace

Q_DECLARE_METATYPE(TMakeControl)

class WheelGuardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The program's own start-up installs the guard: every case below fails if it does not.
        SetUpDesktopApplication();
        test::ResetMainWindowSettings();
    }

    void anUnfocusedControlLetsThePanelScroll_data() {
        QTest::addColumn<TMakeControl>("make");
        QTest::newRow("drop-down list") << &MakeList;
        QTest::newRow("editable drop-down list") << &MakeEditableList;
        QTest::newRow("number box") << &MakeNumber;
        QTest::newRow("date box") << &MakeDate;
        QTest::newRow("slider") << &MakeSlider;
    }

    // Unfocused, the control keeps its value and the focus stays where it was while the panel scrolls; once the
    // user has clicked or tabbed into it, the wheel turns its value and the panel stays.
    void anUnfocusedControlLetsThePanelScroll() {
        QFETCH(TMakeControl, make);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        auto* panel = new QScrollArea(&window);
        panel->setFixedSize(300, 200);
        auto* page = new QWidget;
        page->setFixedSize(280, 1000);
        const TControl control = make(page);
        control.Widget->setGeometry(20, 120, 200, 30);
        panel->setWidget(page);
        layout->addWidget(panel);
        ShowFocused(*elsewhere);
        QScrollBar* bar = panel->verticalScrollBar();
        const QString value = control.Value();

        TurnWheel(*control.Widget);
        QCOMPARE(control.Value(), value);
        QVERIFY(elsewhere->hasFocus());
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        QVERIFY(control.Widget->visibleRegion().contains(control.Widget->rect().center()));

        control.Widget->setFocus(Qt::MouseFocusReason);
        QVERIFY(control.Widget->hasFocus());
        TurnWheel(*control.Widget);
        QVERIFY(control.Value() != value);
        QCOMPARE(bar->value(), scrolled);
    }

    // A list scrolls as a panel does: a control shown in one of its rows lets the list scroll while unfocused.
    void anUnfocusedControlInAListLetsTheListScroll() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        auto* list = new QListWidget(&window);
        list->setFixedSize(300, 200);
        for (int i = 0; i < 100; ++i)
            list->addItem(QString("row %1").arg(i));
        const TControl control = MakeList(nullptr);
        list->setItemWidget(list->item(2), control.Widget);
        layout->addWidget(list);
        ShowFocused(*elsewhere);
        const QString value = control.Value();

        TurnWheel(*control.Widget);
        QCOMPARE(control.Value(), value);
        QVERIFY(elsewhere->hasFocus());
        QVERIFY(list->verticalScrollBar()->value() > 0);
    }

    // Outside a scrolling panel there is nothing the wheel could move instead: the control takes it, as the
    // toolkit has it, but the wheel gives it no focus.
    void aControlOutsideAPanelKeepsTheWheel() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        const TControl control = MakeList(&window);
        layout->addWidget(control.Widget);
        ShowFocused(*elsewhere);
        TurnWheel(*control.Widget);
        QCOMPARE(control.Value(), QString("Lower case"));
        QVERIFY(elsewhere->hasFocus());
    }

    // The case of a New Case method's editor: the wheel passing over its lists scrolls the method panel and
    // changes neither the method nor anything the automatic test would rename by.
    void theMethodPanelScrollsOverAMethodsLists() {
        auto window = test::MakeMainWindow();
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TMethodPanel& methods = window->MethodPanel();
        for (int i = 0; i < 8; ++i)
            methods.AddMethod("newcase", false);
        methods.ToggleMethodExpanded(methods.List().At(0));
        auto* panel = window->findChild<QScrollArea*>("pnlMethods");
        QVERIFY(panel);
        QScrollBar* bar = panel->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        auto* list = methods.List().At(0).EditorFrame()->findChild<QComboBox*>("cbNewCase");
        QVERIFY(list && list->isVisible());
        const QString chosen = list->currentText();
        const std::string settings = methods.Methods().front()->SaveToJSON().dump();
        QSignalSpy changes(&methods, &TMethodPanel::changed);

        TurnWheel(*list);
        QCOMPARE(list->currentText(), chosen);
        QCOMPARE(methods.Methods().front()->SaveToJSON().dump(), settings);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!list->hasFocus());
        QVERIFY(bar->value() > 0);
    }
};

QORV_GUI_TEST_MAIN(WheelGuardTest)
#include "WheelGuardTest.moc"
