// A folder's whole content as one comparable value, so that a test sees every entry an operation left behind.
#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <string>

namespace qorv::test {

// Every entry below root, relative path -> file content ("<dir>" for folders, "-> target" for links).
inline std::map<std::string, std::string> Tree(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_symlink())
            tree[relative] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            tree[relative] = "<dir>";
        else
            tree[relative] = ReadWholeFile(entry.path().string());
    }
    return tree;
}

} // namespace qorv::test
