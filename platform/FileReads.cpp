#include "platform/FileReads.h"

#include "platform/FileDescriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qorv {

namespace {

// The file for a tag to read, and why it could not be opened (unreadable, when asked).
TFileDescriptor OpenForTag(const std::string& path, int* unreadable) {
    if (unreadable) *unreadable = 0;
    errno = 0;
    TFileDescriptor file = OpenRegularFileForReading(path);
    if (!file.Valid() && unreadable) *unreadable = errno != 0 ? errno : EINVAL;
    return file;
}

void NoteReadFailure(int* unreadable) {
    if (unreadable) *unreadable = errno != 0 ? errno : EIO;
}

} // namespace

std::string ReadFileBytesAsText(const std::string& path, std::int64_t offset, std::int64_t count, int* unreadable) {
    if (unreadable) *unreadable = 0;
    if (offset < 0 || count <= 0) return {};
    count = std::min(count, kMaxFileBytesCount);
    const TFileDescriptor file = OpenForTag(path, unreadable);
    if (!file.Valid()) return {};
    std::string bytes(static_cast<std::size_t>(count), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file.Get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset) + got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) NoteReadFailure(unreadable);
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::int64_t maxBytes) {
    std::string bytes;
    if (ReadWholeFileInto(path, maxBytes, bytes) != TWholeFileRead::Done) return std::nullopt;
    return bytes;
}

TWholeFileRead ReadWholeFileInto(const std::string& path, std::int64_t maxBytes, std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK: opening a pipe put in the file's place must not stall the program; it is refused below.
    const TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.Valid()) return TWholeFileRead::CannotOpen;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) return TWholeFileRead::ReadFailed;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return TWholeFileRead::NotAFile;
    }
    if (st.st_size > maxBytes) return TWholeFileRead::TooLarge;
    // One byte more than the size taken: a file that grew meanwhile is read to its end or refused, never cut.
    bytes.assign(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (static_cast<std::int64_t>(got) > maxBytes) {
                bytes.clear();
                return TWholeFileRead::TooLarge;
            }
            bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(maxBytes + 1, std::int64_t(got) * 2)));
        }
        const ssize_t n = ::read(file.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            TErrnoKept kept;
            bytes.clear();
            return TWholeFileRead::ReadFailed;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return TWholeFileRead::Done;
}

std::string ReadTextFileLine(const std::string& path, std::int64_t n, int* unreadable) {
    if (unreadable) *unreadable = 0;
    if (n < 0) return {};
    const TFileDescriptor file = OpenForTag(path, unreadable);
    if (!file.Valid()) return {};
    std::int64_t lineIndex = 0;
    bool afterCarriageReturn = false;
    std::string line;
    char buffer[65536];
    // Only the first MiB of the file is read, whatever line is asked for: a tag must not make a run read a
    // huge file to its end.
    std::int64_t budget = kMaxFileBytesCount;
    for (;;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(budget, sizeof buffer));
        const ssize_t got = want == 0 ? 0 : ::read(file.Get(), buffer, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            NoteReadFailure(unreadable);
            return {};
        }
        if (got == 0) return lineIndex == n ? line : std::string();
        budget -= got;
        for (ssize_t k = 0; k < got; ++k) {
            const char c = buffer[k];
            const bool pairedLineFeed = c == '\n' && afterCarriageReturn;
            afterCarriageReturn = c == '\r';
            if (pairedLineFeed) continue;
            if (c == '\n' || c == '\r') {
                if (lineIndex == n) return line;
                ++lineIndex;
            } else if (lineIndex == n && static_cast<std::int64_t>(line.size()) < kMaxFileBytesCount) {
                line.push_back(c);
            }
        }
    }
}

void CopyFolderTree(const std::string& source, const std::string& target, bool newTimeStamps) {
    namespace fs = std::filesystem;
    const fs::path from(source), to(target);
    if (!fs::is_directory(from))
        throw fs::filesystem_error("Source folder not found", from, std::make_error_code(std::errc::not_a_directory));
    // A target inside the source would be copied into itself again and again.
    const fs::path canonicalFrom = fs::weakly_canonical(from), canonicalTo = fs::weakly_canonical(to);
    const auto [fromEnd, toEnd] =
        std::mismatch(canonicalFrom.begin(), canonicalFrom.end(), canonicalTo.begin(), canonicalTo.end());
    if (fromEnd == canonicalFrom.end() || (std::next(fromEnd) == canonicalFrom.end() && fromEnd->empty()))
        throw fs::filesystem_error("Target folder lies inside the source folder", from, to,
                                   std::make_error_code(std::errc::invalid_argument));

    fs::create_directories(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path copy = to / it->path().lexically_relative(from);
        const fs::file_status status = it->symlink_status();
        const fs::file_status existing = fs::symlink_status(copy);
        if (fs::is_symlink(status)) {
            if (fs::exists(existing) && !fs::is_directory(existing)) fs::remove(copy);
            fs::copy_symlink(it->path(), copy);
        } else if (fs::is_directory(status)) {
            fs::create_directories(copy);
        } else if (fs::is_regular_file(status)) {
            // Never write through a link that happens to stand where the copy goes.
            if (fs::is_symlink(existing)) fs::remove(copy);
            fs::copy_file(it->path(), copy, fs::copy_options::overwrite_existing);
            if (!newTimeStamps) {
                struct stat st {};
                if (::lstat(it->path().c_str(), &st) != 0 ||
                    ::utimensat(AT_FDCWD, copy.c_str(), std::array<timespec, 2>{st.st_atim, st.st_mtim}.data(), 0) != 0)
                    throw fs::filesystem_error("Cannot set file times", copy,
                                               std::error_code(errno, std::generic_category()));
            }
        }
    }
}

// ---- Web forms

} // namespace qorv
