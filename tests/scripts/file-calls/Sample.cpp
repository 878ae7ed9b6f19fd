// What scripts/posix-includes must and must not flag outside platform/. Every line that is a finding ends in
// the marker "flagged"; PosixIncludesTest.py compares the script's findings with these lines. Not compiled.
#include <filesystem>
#include <fstream>
#include <unistd.h> // flagged
#include <sys/stat.h> // flagged

namespace fs = std::filesystem;
namespace other = ::std::filesystem;

void Flagged(const std::string& path) {
    std::filesystem::create_directories(path); // flagged
    fs::exists(path); // flagged
    other::remove_all(path); // flagged
    for (const auto& entry : fs::directory_iterator(path)) {} // flagged
    std::ifstream in(path); // flagged
    std::ofstream out(path, std::ios::binary); // flagged
    std::FILE* file = std::fopen(path.c_str(), "ab"); // flagged
    FILE* again = fopen(path.c_str(), "r"); // flagged
    ::mkdtemp(pattern.data()); // flagged
    std::remove(path.c_str()); // flagged
    std::rename(path.c_str(), "b"); // flagged
    ::rename(path.c_str(), "b"); // flagged
    std::wifstream wide(path); // flagged
    std::wofstream(path) << L"x"; // flagged
}

// POSIX calls need no system header of their own: <thread> and <future> declare them.
#include <future>
#include <thread>

void FlaggedWithoutASystemHeader(const std::string& path) {
    ::unlink(path.c_str()); // flagged
    const bool here = ::access(path.c_str(), F_OK) == 0; // flagged
    ::rmdir(path.c_str()); // flagged
    rmdir(path.c_str()); // flagged
    const int fd = ::open(path.c_str(), 0); // flagged
    ::close(fd); // flagged
    struct stat facts {};
    ::stat(path.c_str(), &facts); // flagged
    unlinkat(fd, "x", 0); // flagged
}

using namespace std::filesystem; // flagged

void Allowed(std::vector<int>& numbers, const std::string& path) {
    const std::filesystem::path folder = fs::path(path).parent_path();
    (folder / "name").lexically_normal().string();
    numbers.erase(std::remove(numbers.begin(), numbers.end(), 0), numbers.end());
    list.remove(3);
    item.rename("x");
    zip_fopen_index(archive, 0, 0);
    std::fprintf(stderr, "fopen(%s) std::filesystem::exists\n", path.c_str());
    std::fwrite(path.data(), 1, path.size(), stdout);
    // std::filesystem::remove_all in a comment, and std::ifstream too
    /* fopen("x", "r"); fs::exists(path); */
    const char* raw = R"(std::filesystem::exists(p))";
    // Members and locals that share a POSIX function's name are not calls of it.
    file.open(QIODevice::ReadOnly);
    socket->close();
    QDir::rmdir(path);
    const auto read = [](int n) { return n; };
    read(2);
    access(3);
    "::unlink(x)";
}
