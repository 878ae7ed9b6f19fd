// Every GUI test program runs in its own temporary home: settings, data, cache and the single-instance socket
// all land in a fresh folder that is removed at exit, so tests never touch the user's files.
#pragma once

#include <QApplication>
#include <QTest>

#include <memory>

class QTemporaryDir;

namespace qorv::test {

// Points HOME and the XDG folders into a new temporary folder. Call before anything reads them (GLib caches
// the home folder on first use).
class TGuiTestEnvironment {
public:
    TGuiTestEnvironment();
    ~TGuiTestEnvironment();
    QString Root() const;

private:
    std::unique_ptr<QTemporaryDir> root_;
};

} // namespace qorv::test

// The main function of a GUI test program: the temporary environment, the application, the test class.
#define QORV_GUI_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char** argv) {                                                                          \
        qorv::test::TGuiTestEnvironment environment;                                                          \
        QApplication application(argc, argv);                                                                  \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
        TestClass tests;                                                                                       \
        return QTest::qExec(&tests, argc, argv);                                                               \
    }
