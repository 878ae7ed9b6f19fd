// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

namespace qorv::test {

class TempDir {
public:
    TempDir();
    // Below base instead of the tests' own root, which only its owner may enter (for a tree another user must reach,
    // base is a folder whose parents everyone may search).
    explicit TempDir(const std::string& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's full path, without a trailing "/".
    const std::string& Path() const { return path_; }
    // Path() + "/" + relative.
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Creates a file (and its parent folders) holding the given bytes; returns its full path.
    std::string WriteFile(const std::string& relative, const std::string& content = {}) const;
    // Creates a folder (and its parents); returns its full path.
    std::string MakeDir(const std::string& relative) const;

private:
    std::string path_;
};

std::string ReadWholeFile(const std::string& path);

// The test process's own temporary folder while it lives: made below the system's and named in TMPDIR, so that what
// the process and the programs it starts put in "the temporary folder" lands there and goes with it. Test programs
// run at once met each other's files of fixed names in one shared folder. Others may pass through it, as through
// the system's, to reach a tree a test opens to them, but not list it. Made in main, before anything reads TMPDIR
// (GLib keeps the name from its first use).
class TPrivateTempFolder {
public:
    TPrivateTempFolder();
    const std::string& Path() const { return folder_.Path(); }

private:
    TempDir folder_;
};

} // namespace qorv::test
