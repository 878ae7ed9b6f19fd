// The main function of the GUI test program: `qorv_gui_tests <TestFile> [QtTest options]` runs one test file's
// class in a fresh temporary folder, home and application.
#include "support/GuiTestEnvironment.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qorv::test {
namespace {

std::map<std::string, TGuiTestRun>& Registry() {
    static std::map<std::string, TGuiTestRun> tests;
    return tests;
}

} // namespace

bool RegisterGuiTest(const char* sourceFile, TGuiTestRun run) {
    std::string name = sourceFile;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    return Registry().emplace(name, run).second;
}

} // namespace qorv::test

int main(int argc, char** argv) {
    const auto& tests = qorv::test::Registry();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [QtTest options]\ntests:\n", argv[0]);
        for (const auto& [name, run] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // QtTest reads what follows the test's name as its own options.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    int count = argc - 1;
    const qorv::test::TPrivateTempFolder temp;
    qorv::test::TGuiTestEnvironment environment;
    QApplication application(count, arguments.data());
    application.setAttribute(Qt::AA_Use96Dpi, true);
    return test->second(count, arguments.data());
}
