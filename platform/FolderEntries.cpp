/*
 * Lists one folder through a descriptor opened by OpenLongPath and hands each visible entry's name
 * and kind to the callback. A kind comes from the listing's d_type where that is definite, else
 * from fstatat relative to the open folder. FolderReadRefusal only opens the folder, to report
 * errno.
 */
#include "platform/FolderEntries.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace qorv {

namespace {

TFolderEntryKind KindFromMode(mode_t mode, bool viaLink) {
    if (S_ISDIR(mode)) return viaLink ? TFolderEntryKind::FolderLink : TFolderEntryKind::Folder;
    if (S_ISREG(mode)) return TFolderEntryKind::File;
    return TFolderEntryKind::Other;
}

// d_type is trusted for folders and regular files. A link, or a file system leaving d_type
// unknown, costs a stat, and a failed stat (a dangling link) gives Other.
TFolderEntryKind ClassifyEntry(int dirFd, const dirent& entry) {
    switch (entry.d_type) {
    case DT_DIR:
        return TFolderEntryKind::Folder;
    case DT_REG:
        return TFolderEntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return TFolderEntryKind::Other;
    }
    struct stat st {};
    if (fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return TFolderEntryKind::Other;
    if (!S_ISLNK(st.st_mode)) return KindFromMode(st.st_mode, false);
    // This stat follows the link, so a link to a folder becomes FolderLink and one to a file
    // becomes File.
    if (fstatat(dirFd, entry.d_name, &st, 0) != 0) return TFolderEntryKind::Other;
    return KindFromMode(st.st_mode, true);
}

} // namespace

int FolderReadRefusal(const std::string& folder) {
    return OpenLongPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC).Valid() ? 0 : errno;
}

int ForEachFolderEntry(const std::string& folder, bool followLink,
                       const std::function<void(std::string_view name, TFolderEntryKind kind)>& visit) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    // Paths past PATH_MAX too: a deep tree is listed completely, not cut off where its paths grow long.
    TFileDescriptor opened = OpenLongPath(folder, flags);
    if (!opened.Valid()) return errno;
    DIR* dir = fdopendir(opened.Get());
    if (!dir) return errno;
    // Once released, closedir closes fd, so fd stays usable for fstatat until Closer runs on any
    // return.
    const int fd = opened.Release(); // the listing owns it now
    struct Closer {
        DIR* Dir;
        ~Closer() { closedir(Dir); }
    } closer{dir};
    for (;;) {
        // readdir tells its end from its failure only by errno.
        errno = 0;
        const dirent* entry = readdir(dir);
        // Null with errno still 0 is the end of the listing, returned as 0.
        if (!entry) return errno;
        if (entry->d_name[0] == '.') continue;
        visit(std::string_view(entry->d_name), ClassifyEntry(fd, *entry));
    }
}

} // namespace qorv
