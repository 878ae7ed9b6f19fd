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

namespace {

namespace fs = std::filesystem;

// Names beginning with a dot are the hidden entries here ("." and ".." among them): a data folder's copy leaves
// them behind, as it does folders such as ".git" that a user keeps there.
bool IsHiddenEntry(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.empty() || name.front() == '.';
}

void CopyOneFile(const fs::path& from, const fs::path& to, bool newTimeStamps) {
    // Never write through a link that happens to stand where the copy goes.
    if (fs::is_symlink(fs::symlink_status(to))) fs::remove(to);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    if (newTimeStamps) return;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 ||
        ::utimensat(AT_FDCWD, to.c_str(), std::array<timespec, 2>{st.st_atim, st.st_mtim}.data(), 0) != 0)
        throw fs::filesystem_error("Cannot set file times", to, std::error_code(errno, std::generic_category()));
}

void CopyOneLink(const fs::path& from, const fs::path& to) {
    const fs::file_status existing = fs::symlink_status(to);
    if (fs::exists(existing) && !fs::is_directory(existing)) fs::remove(to);
    fs::copy_symlink(from, to);
}

// The entries of a folder one by one: one that cannot be copied is added to notCopied and the others go on.
void CopyFolderEntries(const fs::path& from, const fs::path& to, bool newTimeStamps,
                       std::vector<std::string>& notCopied);

void CopyFolderEntry(const fs::directory_entry& entry, const fs::path& to, bool newTimeStamps,
                     std::vector<std::string>& notCopied) {
    if (IsHiddenEntry(entry.path())) return;
    const fs::path copy = to / entry.path().filename();
    try {
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            CopyOneLink(entry.path(), copy);
        } else if (fs::is_directory(status)) {
            fs::create_directories(copy);
            CopyFolderEntries(entry.path(), copy, newTimeStamps, notCopied);
        } else if (fs::is_regular_file(status)) {
            CopyOneFile(entry.path(), copy, newTimeStamps);
        }
        // Pipes, sockets and devices are the system's entries, never data: they stay behind unsaid.
    } catch (const fs::filesystem_error&) {
        notCopied.push_back(entry.path().string());
    }
}

void CopyFolderEntries(const fs::path& from, const fs::path& to, bool newTimeStamps,
                       std::vector<std::string>& notCopied) {
    std::error_code error;
    fs::directory_iterator it(from, error);
    while (!error && it != fs::directory_iterator()) {
        CopyFolderEntry(*it, to, newTimeStamps, notCopied);
        it.increment(error);
    }
    // A folder that cannot be listed (to its end) is named whole: which of its files went along is unknown.
    if (error) notCopied.push_back(from.string());
}

} // namespace

std::vector<std::string> CopyFolderTree(const std::string& source, const std::string& target, bool newTimeStamps) {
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

    // Opened before anything is made: a source that cannot be read fails whole, as a missing one does.
    (void)fs::directory_iterator(from);
    fs::create_directories(to);
    std::vector<std::string> notCopied;
    CopyFolderEntries(from, to, newTimeStamps, notCopied);
    return notCopied;
}

// ---- Web forms

} // namespace qorv
