// Windows open where they were closed, under a real window manager: the frame a window manager puts round a
// window is known only once the window is on the screen, and a position kept as the frame's but given back as
// the inside's moved a window by a title bar at every opening. A hand-over brings the window to the front. Read
// back from the X server, not from Qt.
#include "core/Config.h"
#include "gui/dialogs/ColumnChooserDialog.h"
#include "gui/dialogs/SelectLanguageDialog.h"
#include "gui/main/HandOverInbox.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ProgramBody.h"
#include "gui/main/QorvMain.h"
#include "gui/main/SingleInstance.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/WhenModal.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace qorv;

namespace {

struct TFreePlacementReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using TPlacementReply = std::unique_ptr<T, TFreePlacementReply>;

xcb_connection_t* XConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t RootWindow() {
    return xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data->root;
}

// True once a window manager has announced itself on the root window.
bool WindowManagerRuns() {
    xcb_connection_t* connection = XConnection();
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    const TPlacementReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const TPlacementReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, RootWindow(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return property && xcb_get_property_value_length(property.get()) > 0;
}

// A property of the root window that the window manager keeps and that names windows: the one it names, or with
// `last` the last of those it lists. XCB_WINDOW_NONE while it names none.
xcb_window_t RootWindowNamed(const char* property, bool last = false) {
    xcb_connection_t* connection = XConnection();
    const TPlacementReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(property)), property), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    const TPlacementReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, RootWindow(), atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    const int count = reply ? xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_window_t)) : 0;
    if (count == 0) return XCB_WINDOW_NONE;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return last ? windows[count - 1] : windows[0];
}

// ICCCM's values of WM_STATE.
constexpr uint32_t kNormalState = 1;
constexpr uint32_t kIconicState = 3;

xcb_atom_t Atom(const char* name) {
    xcb_connection_t* connection = XConnection();
    const TPlacementReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property as the X server has it (none while it is not set).
QList<uint32_t> WindowProperty(xcb_window_t window, const char* property) {
    xcb_connection_t* connection = XConnection();
    const TPlacementReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QList<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Iconified by the window manager, as its minimise button does: ICCCM's request to the root window.
void AskToMinimise(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_CHANGE_STATE");
    event.data.data32[0] = kIconicState;
    xcb_send_event(XConnection(), 0, RootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(XConnection());
}

// ICCCM's WM_STATE: normal (on the screen) or iconic (minimised); 0 while the window manager has set none.
uint32_t WmState(xcb_window_t window) {
    const QList<uint32_t> state = WindowProperty(window, "WM_STATE");
    return state.isEmpty() ? 0 : state.front();
}

bool MaximisedOnServer(xcb_window_t window) {
    const QList<uint32_t> states = WindowProperty(window, "_NET_WM_STATE");
    return states.contains(Atom("_NET_WM_STATE_MAXIMIZED_VERT")) &&
           states.contains(Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// Where the window is on the screen as the X server has it: its inside, and the window manager's frame round it
// (the ancestor just below the root).
struct TServerPlace {
    QRect Inside;
    QRect Frame;
    bool operator==(const TServerPlace&) const = default;
};

QString PlaceText(const TServerPlace& place) {
    const auto text = [](const QRect& rect) {
        return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    };
    return "inside " + text(place.Inside) + ", frame " + text(place.Frame);
}

char* toString(const TServerPlace& place) {
    return qstrdup(qPrintable(PlaceText(place)));
}

QRect ServerRect(xcb_window_t window) {
    xcb_connection_t* connection = XConnection();
    const TPlacementReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const TPlacementReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, RootWindow(), 0, 0), nullptr));
    if (!geometry || !origin) return {};
    const int border = geometry->border_width;
    return {origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
            geometry->height + 2 * border};
}

TServerPlace ServerPlace(QWidget& window) {
    xcb_connection_t* connection = XConnection();
    auto frame = static_cast<xcb_window_t>(window.winId());
    for (;;) {
        const TPlacementReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
        frame = tree->parent;
    }
    return {ServerRect(static_cast<xcb_window_t>(window.winId())), ServerRect(frame)};
}

// The place once the window manager has framed the window and every placement it led to is done: the server's
// place no longer changes while events are handled. An empty place when that does not come.
TServerPlace SettledPlace(QWidget& window) {
    TServerPlace last;
    int unchanged = 0;
    const bool settled = QTest::qWaitFor(
        [&] {
            const TServerPlace now = ServerPlace(window);
            const bool framed = now.Frame != now.Inside && window.geometry() == now.Inside;
            unchanged = framed && now == last ? unchanged + 1 : 0;
            last = now;
            return unchanged >= 5;
        },
        test::kConditionWaitMs);
    return settled ? last : TServerPlace{};
}

void StoreMainWindowPlace(QPoint position) {
    TWindowSize& entry = Config().GetWindowSize("QorvMain");
    entry = TWindowSize{};
    entry.Width = 800;
    entry.Height = 480;
    entry.Left = position.x();
    entry.Top = position.y();
    Config().Save();
}

// The first start of a user: the language question comes first, answered with a click on its OK.
std::unique_ptr<TQorvMain> StartAskingTheLanguage() {
    Config().Language.clear();
    Config().Save();
    const auto answer = test::WhenModal<TSelectLanguage>(
        [](TSelectLanguage& dialog) { QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton); });
    auto window = std::make_unique<TQorvMain>();
    window->show();
    return window;
}

QRect ScreenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Runs qorv-send with `file`, as the file managers' entry does; what went wrong, or empty. It waits in an event
// loop: qorv-send ends only once the window has taken the path.
QString HandOverLikeTheFileManager(const QString& file) {
    QProcess send;
    QSignalSpy finished(&send, &QProcess::finished);
    send.start(QORV_SEND_PROGRAM, {file});
    if (!finished.wait(test::kConditionWaitMs)) return "qorv-send did not end";
    if (send.exitCode() != 0) return QString::fromLocal8Bit(send.readAllStandardError());
    return {};
}

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server (xvfb-run)");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        // Without a window manager no window has a frame, and a frame is what this is about.
        if (openbox.isEmpty()) QSKIP("needs openbox, the window manager scripts/setup installs");
        windowManager_.setProgram(openbox);
        windowManager_.setStandardErrorFile(QProcess::nullDevice());
        windowManager_.start();
        QVERIFY(QTest::qWaitFor(WindowManagerRuns, test::kConditionWaitMs));
        SetUpDesktopApplication();
    }

    void cleanupTestCase() {
        windowManager_.terminate();
        windowManager_.waitForFinished();
    }

    // After the language question, as at any other start, the main window's inside is where the settings
    // say, its frame on the screen; closed where it opened, it stores the same place; moved, it opens where it
    // was moved to.
    void mainWindowOpensWhereItWasClosed() {
        test::ResetMainWindowSettings();
        for (const QPoint stored : {QPoint(0, 0), QPoint(120, 90)}) {
            StoreMainWindowPlace(stored);
            auto window = StartAskingTheLanguage();
            const TServerPlace opened = SettledPlace(*window);
            QVERIFY2(ScreenArea().contains(opened.Frame), qPrintable(PlaceText(opened)));
            window->close();
            const TWindowSize& saved = Config().GetWindowSize("QorvMain");
            QCOMPARE(QPoint(saved.Left, saved.Top), opened.Inside.topLeft());
            if (stored != QPoint(0, 0)) QCOMPARE(opened.Inside.topLeft(), stored);
        }

        // Moved by the window manager (as a drag of the title bar ends), closed, opened again.
        auto window = test::MakeMainWindow();
        window->show();
        const TServerPlace opened = SettledPlace(*window);
        const uint32_t to[] = {static_cast<uint32_t>(opened.Inside.x() + 37),
                               static_cast<uint32_t>(opened.Inside.y() + 23)};
        xcb_configure_window(XConnection(), static_cast<xcb_window_t>(window->winId()),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
        xcb_flush(XConnection());
        QTRY_VERIFY(ServerPlace(*window).Frame.topLeft() != opened.Frame.topLeft());
        const TServerPlace moved = SettledPlace(*window);
        window->close();
        window.reset();
        window = test::MakeMainWindow();
        window->show();
        QCOMPARE(SettledPlace(*window), moved);
    }

    // The column chooser keeps no size (its border is fixed) but its place: opened five times, it stands
    // where it stood.
    void columnChooserOpensWhereItWasClosed() {
        test::ResetMainWindowSettings();
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->show();
        SettledPlace(*window);
        auto* header = window->findChild<TItemGridView*>("lstItems")->horizontalHeader();
        auto* popup = window->findChild<QMenu*>("PopupColumns");
        QAction* more = window->ItemList().ListAction("mniMoreColumns");

        QList<TServerPlace> places;
        for (int opening = 0; opening < 5; ++opening) {
            const auto close = test::WhenModal<TColumnChooserDialog>([&places](TColumnChooserDialog& dialog) {
                places << SettledPlace(dialog);
                QTest::mouseClick(dialog.Button("btnCancel"), Qt::LeftButton);
            });
            const QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
            QApplication::sendEvent(header->viewport(), &event);
            QTRY_VERIFY(popup->isVisible());
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(more).center());
            QTRY_COMPARE(places.size(), opening + 1);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        for (const TServerPlace& place : places) {
            QCOMPARE(place, places.front());
            QVERIFY(ScreenArea().contains(place.Frame));
        }
    }

    // "Add to Quorvane" in a file manager brings the window to the front: active, and above the window the user
    // was in, as the window manager has them.
    void aHandOverBringsTheWindowToTheFront() {
        test::ResetMainWindowSettings();
        QTemporaryDir folder;
        const QString file = folder.filePath("handed.txt");
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->show();
        QVERIFY(SettledPlace(*window).Frame.isValid());
        TSingleInstance listener;
        QVERIFY(listener.Listen());
        THandOverInbox inbox(listener);
        inbox.SetWindow(window.get());

        QWidget other;
        other.setWindowTitle("The window the user was in");
        other.resize(400, 300);
        other.show();
        QVERIFY(SettledPlace(other).Frame.isValid());
        other.activateWindow();
        const auto otherId = static_cast<xcb_window_t>(other.winId());
        QTRY_COMPARE(RootWindowNamed("_NET_ACTIVE_WINDOW"), otherId);
        QTRY_COMPARE(RootWindowNamed("_NET_CLIENT_LIST_STACKING", true), otherId);

        const QString sent = HandOverLikeTheFileManager(file);
        QVERIFY2(sent.isEmpty(), qPrintable(sent));
        QTRY_COMPARE(window->CurrentList().Count(), 1);
        const auto windowId = static_cast<xcb_window_t>(window->winId());
        QTRY_COMPARE(RootWindowNamed("_NET_ACTIVE_WINDOW"), windowId);
        QTRY_COMPARE(RootWindowNamed("_NET_CLIENT_LIST_STACKING", true), windowId);
    }

    void aHandOverShowsAMinimisedWindow_data() {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal size") << false;
        QTest::newRow("maximised") << true;
    }

    // With the window minimised, "Add to Quorvane" brings it back on the screen, in front and active, in the
    // size it had before: maximised only when it was.
    void aHandOverShowsAMinimisedWindow() {
        QFETCH(bool, maximised);
        test::ResetMainWindowSettings();
        QTemporaryDir folder;
        const QString file = folder.filePath("handed.txt");
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->show();
        QVERIFY(SettledPlace(*window).Frame.isValid());
        const auto windowId = static_cast<xcb_window_t>(window->winId());
        if (maximised) {
            window->showMaximized();
            QTRY_VERIFY(MaximisedOnServer(windowId));
        }
        TSingleInstance listener;
        QVERIFY(listener.Listen());
        THandOverInbox inbox(listener);
        inbox.SetWindow(window.get());

        AskToMinimise(windowId);
        QTRY_COMPARE(WmState(windowId), kIconicState);
        QTRY_VERIFY(window->isMinimized());

        const QString sent = HandOverLikeTheFileManager(file);
        QVERIFY2(sent.isEmpty(), qPrintable(sent));
        QTRY_COMPARE(window->CurrentList().Count(), 1);
        QTRY_COMPARE(WmState(windowId), kNormalState);
        QTRY_COMPARE(RootWindowNamed("_NET_ACTIVE_WINDOW"), windowId);
        QTRY_COMPARE(RootWindowNamed("_NET_CLIENT_LIST_STACKING", true), windowId);
        QTRY_VERIFY(!window->isMinimized());
        QCOMPARE(MaximisedOnServer(windowId), maximised);
        QCOMPARE(window->isMaximized(), maximised);
    }

private:
    QProcess windowManager_;
};

QORV_GUI_TEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
