// Every GUI test program runs in its own temporary home: settings, data, cache and the single-instance socket
// all land in a fresh folder that is removed at exit, so tests never touch the user's files.
#pragma once

#include <QApplication>
#include <QTest>

#include <memory>

class QTemporaryDir;

namespace qorv::test {

// How long a test waits for a condition before it gives up: only a guard against a test that would hang, never
// a measure of speed. A test run, a child process or a thread's answer that comes in milliseconds on a quiet
// machine can take seconds beside other builds, longer than Qt's default of 5 s.
inline constexpr int kConditionWaitMs = 60000;

} // namespace qorv::test

// Qt's waits for a condition, with the guard above in place of Qt's default.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::qorv::test::kConditionWaitMs)
#define QTRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, ::qorv::test::kConditionWaitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::qorv::test::kConditionWaitMs)

namespace qorv::test {

// Records in the data folder that the terms of use were accepted, as the first-use dialog's OK does, so that
// windows made by a test (or by programs it starts) come up without it. A test that removes the data file
// "update" records it again.
void AcceptTermsOfUse();

// Points HOME and the XDG folders into a new temporary folder, with the terms of use accepted in it. Call before
// anything reads them (GLib caches the home folder on first use).
class TGuiTestEnvironment {
public:
    TGuiTestEnvironment();
    ~TGuiTestEnvironment();
    QString Root() const;

private:
    std::unique_ptr<QTemporaryDir> root_;
};

} // namespace qorv::test

namespace qorv::test {

// Runs one test class inside the application that the GUI test program's main has made.
using TGuiTestRun = int (*)(int argc, char** argv);

// Registers a test file's class under the file's base name ("SettingsDialogTest"). All GUI tests link into one
// program, as each program of its own linked the whole engine; the program runs the test its first argument
// names, one per process, so every test still starts with a fresh application and temporary home.
bool RegisterGuiTest(const char* sourceFile, TGuiTestRun run);

} // namespace qorv::test

// Makes a test file's class runnable by the GUI test program (support/GuiTestMain.cpp). The flag's name is
// numbered as several test files compile as one unit.
#define QORV_GUI_TEST_CONCAT_(a, b) a##b
#define QORV_GUI_TEST_CONCAT(a, b) QORV_GUI_TEST_CONCAT_(a, b)
#define QORV_GUI_TEST_MAIN(TestClass)                                                                                  \
    namespace {                                                                                                        \
    const bool QORV_GUI_TEST_CONCAT(qorvGuiTestRegistered,                                                             \
                                    __COUNTER__) = ::qorv::test::RegisterGuiTest(__FILE__, [](int argc, char** argv) { \
        TestClass tests;                                                                                               \
        return QTest::qExec(&tests, argc, argv);                                                                       \
    });                                                                                                                \
    }
