// Test entry: gives the whole process a private temporary folder, HOME and XDG folders before anything (GLib above
// all, which caches the home folder on first use) can look at the real ones.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const qorv::test::TPrivateTempFolder temp;
    std::string root = (std::filesystem::temp_directory_path() / "qorv-tests-XXXXXX").string();
    if (!mkdtemp(root.data())) return 2;
    const std::string home = root + "/home";
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/.local/share");
    std::filesystem::create_directories(root + "/work");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("QORV_TEST_ROOT", (root + "/work").c_str(), 1);
    std::setlocale(LC_ALL, "C");

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}
