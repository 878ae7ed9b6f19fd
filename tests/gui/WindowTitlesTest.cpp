// The titles the window manager is given, read back from the X server: Qt appends the application's display
// name to a title that does not end with it, so what a window asks for is not always what the user sees.
#include "gui/core/Prompter.h"
#include "gui/dialogs/ProgressAddDialog.h"
#include "gui/main/ProgramBody.h"
#include "gui/main/QorvMain.h"
#include "gui/main/WidgetPrompter.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/WhenModal.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace qorv;

namespace {

// xcb hands back its replies as malloc'd memory for the caller to free, so this deleter lets
// unique_ptr release each reply on every return path.
struct TFreeXcbReply {
    void operator()(void* reply) const { std::free(reply); }
};

// Interns the atom by name and blocks for the reply; with only_if_exists 0 the server creates the
// atom if it is new. A failed request gives XCB_ATOM_NONE.
xcb_atom_t AtomWindowTitles(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, TFreeXcbReply> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's _NET_WM_NAME as the server holds it.
QString ServerTitle(QWidget& window) {
    // The X11 native interface only exists on the xcb platform, and initTestCase skips every other
    // platform.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // winId() makes the widget a native window if it is not one yet, so the id names a real X
    // window.
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Asks for at most 1024 32-bit units (4096 bytes) of a UTF8_STRING property. A property of
    // another type comes back with an empty value.
    const std::unique_ptr<xcb_get_property_reply_t, TFreeXcbReply> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id, AtomWindowTitles(connection, "_NET_WM_NAME"),
                                                AtomWindowTitles(connection, "UTF8_STRING"), 0, 1024),
                               nullptr));
    // An X error gives no reply, and the empty title then fails the comparison.
    if (!reply) return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

} // namespace

class WindowTitlesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server (xvfb-run)");
        SetUpDesktopApplication();
        test::ResetMainWindowSettings();
    }

    void titlesReachTheServerAsTheWindowsGiveThem() {
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        // The main window's title as the server holds it, not as the widget's windowTitle()
        // reports it.
        QCOMPARE(ServerTitle(*window), QString("Quorvane 4.19"));
        TProgressAdd adding(window.get());
        QCOMPARE(ServerTitle(adding), QString("Please Wait"));

        // Installs the real widget prompter, so Prompter().Message shows genuine QMessageBoxes. It
        // is reset to nullptr before `boxes` goes out of scope.
        TWidgetPrompter boxes;
        SetPrompter(&boxes);
        QStringList titles;
        // Reads the title while the box is up, then clicks its escape button so that the blocked
        // Message call returns.
        const auto answer = [&titles](QMessageBox& box) {
            titles << ServerTitle(box);
            box.escapeButton()->click();
        };
        auto watch = test::WhenModal<QMessageBox>(answer);
        Prompter().Message(TMessageKind::Error, "Continue?", TMessageButtons::OkCancel, "Error");
        // A new watch is set up before the second Message call, replacing the first.
        watch = test::WhenModal<QMessageBox>(answer);
        Prompter().Message(TMessageKind::Confirmation, "Go on?", TMessageButtons::YesNo);
        SetPrompter(nullptr);
        // The title passed to the Error box arrives unchanged, and the Confirmation box, given no
        // title, reaches the server as "Quorvane".
        QCOMPARE(titles, (QStringList{"Error", "Quorvane"}));
    }
};

// Registers this class under the file's base name, "WindowTitlesTest".
QORV_GUI_TEST_MAIN(WindowTitlesTest)
#include "WindowTitlesTest.moc"
