// A program folder and a per-user configuration folder of a test's own while the object lives, so that the data
// files the engine finds through them ("globalsettings", the data folder and what it holds) lie in temporary
// folders and never in the user's own.
#pragma once

#include "core/DataPaths.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <string>

namespace qorv::test {

class TPrivateFolders {
public:
    TPrivateFolders() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldXdg_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", User.Path().c_str(), 1);
        SetProgramFolderForTesting(Program.Path());
    }
    ~TPrivateFolders() {
        SetProgramFolderForTesting("");
        setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
    }
    TPrivateFolders(const TPrivateFolders&) = delete;
    TPrivateFolders& operator=(const TPrivateFolders&) = delete;

    TempDir Program;
    TempDir User; // $XDG_CONFIG_HOME

private:
    std::string oldXdg_;
};

} // namespace qorv::test
