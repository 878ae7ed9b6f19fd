/*
 * Extracts named members of a ZIP archive for the package readers. ExtractZipMembers opens the
 * archive through OpenArchive, which first checks that the path names a regular file. It then
 * walks every entry, and each entry whose raw name is requested and whose size is within
 * kMaxZipMemberSize is read whole into memory and passed to the callback with its name. libzip's
 * functions are resolved once, through Zip(). Archive and member handles are released by their
 * deleters even when a read or the callback throws.
 */
#include "metadata/document/ZipPackage.h"

#include "platform/OpenedFiles.h"
#include "platform/SharedLibrary.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace qorv::document {

namespace {

// libzip's functions, looked up the first time a package is read: linking libzip loaded it, libcrypto and libbz2
// at every start of the programs, and relocating libcrypto was most of the loader's work.
struct TZipFunctions {
    // Each field has the type of its libzip function, so a resolved pointer is called with the
    // library's own signature.
    decltype(&zip_open) Open;
    decltype(&zip_discard) Discard;
    decltype(&zip_error_init_with_code) ErrorInit;
    decltype(&zip_error_strerror) ErrorText;
    decltype(&zip_error_fini) ErrorFini;
    decltype(&zip_fopen_index) OpenMember;
    decltype(&zip_fread) ReadMember;
    decltype(&zip_fclose) CloseMember;
    decltype(&zip_strerror) ArchiveErrorText;
    decltype(&zip_file_strerror) MemberErrorText;
    decltype(&zip_get_num_entries) EntryCount;
    decltype(&zip_get_name) EntryName;
    decltype(&zip_stat_init) StatInit;
    decltype(&zip_stat_index) StatEntry;
};

// The function-local statics are built once, on the first call. When any function is missing,
// complete stays false, so this throws on every call, not only the first.
const TZipFunctions& Zip() {
    static const TZipFunctions functions{QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_open),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_discard),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_error_init_with_code),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_error_strerror),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_error_fini),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_fopen_index),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_fread),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_fclose),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_strerror),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_file_strerror),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_get_num_entries),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_get_name),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_stat_init),
                                         QORV_LIBRARY_FUNCTION(ZipLibrary(), zip_stat_index)};
    static const bool complete = functions.Open && functions.Discard && functions.ErrorInit && functions.ErrorText &&
                                 functions.ErrorFini && functions.OpenMember && functions.ReadMember &&
                                 functions.CloseMember && functions.ArchiveErrorText && functions.MemberErrorText &&
                                 functions.EntryCount && functions.EntryName && functions.StatInit &&
                                 functions.StatEntry;
    if (!complete) throw TMetaReadError("libzip cannot be loaded");
    return functions;
}

// The deleters call Zip() only for handles that exist. A handle can exist only after Zip() has
// succeeded, so closing never throws.
struct TArchiveCloser {
    void operator()(zip_t* archive) const { Zip().Discard(archive); }
};
struct TMemberCloser {
    void operator()(zip_file_t* member) const { Zip().CloseMember(member); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;
using TMember = std::unique_ptr<zip_file_t, TMemberCloser>;

// Reading anything but a regular file (a pipe, a device) could block or never end. The file is opened here, so
// that one the user may not read is told from one that is no archive.
void CheckRegularFile(const std::string& fileName) {
    // Opening without waiting keeps a FIFO or device from blocking the open. errno is saved at
    // once because building the message may change it.
    const TFileDescriptor file = OpenForReadingWithoutWaiting(fileName);
    if (!file.Valid()) {
        const int error = errno;
        throw TMetaFileError("cannot open " + fileName + ": " + std::strerror(error), error);
    }
    TOpenedKind kind = TOpenedKind::Other;
    std::int64_t size = 0;
    // Anything that is not a regular file, including a failed query, is reported as a read error,
    // not a file error.
    if (!OpenedEntryFacts(file, kind, size) || kind != TOpenedKind::RegularFile)
        throw TMetaReadError("cannot open " + fileName + " as a ZIP archive");
}

TArchive OpenArchive(const std::string& fileName) {
    CheckRegularFile(fileName);
    int error = 0;
    TArchive archive(Zip().Open(fileName.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        // The zip_error_t is filled from the code only to get its text and is finalised before the
        // throw.
        zip_error_t details;
        Zip().ErrorInit(&details, error);
        const std::string message = std::string("not a ZIP archive: ") + Zip().ErrorText(&details);
        Zip().ErrorFini(&details);
        throw TMetaReadError(message);
    }
    return archive;
}

// The member's bytes; the size the directory states is only a bound, the data decides.
std::string ReadMember(zip_t* archive, zip_uint64_t index, zip_uint64_t size) {
    TMember member(Zip().OpenMember(archive, index, 0));
    if (!member) throw TMetaReadError(std::string("ZIP member cannot be opened: ") + Zip().ArchiveErrorText(archive));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const zip_int64_t read = Zip().ReadMember(member.get(), bytes.data() + done, bytes.size() - done);
        if (read < 0)
            throw TMetaReadError(std::string("ZIP member cannot be read: ") + Zip().MemberErrorText(member.get()));
        // A read of 0 bytes means the member's data has ended.
        if (read == 0) break;
        done += static_cast<std::size_t>(read);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

void ExtractZipMembers(const std::string& fileName, std::initializer_list<std::string_view> names,
                       const TZipMemberDone& done) {
    const TArchive archive = OpenArchive(fileName);
    // A negative count, which libzip returns on error, makes the loop run no rounds.
    const zip_int64_t count = Zip().EntryCount(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // Raw names are compared byte for byte and with case, and without any name-encoding
        // conversion. Each entry that matches is passed on, so a name listed twice in the archive
        // reaches the callback twice.
        const char* listed = Zip().EntryName(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!listed) continue;
        const std::string name = listed;
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        zip_stat_t status;
        Zip().StatInit(&status);
        // The size is needed to size the read buffer, so an entry without one throws instead of
        // being skipped.
        if (Zip().StatEntry(archive.get(), index, 0, &status) != 0 || !(status.valid & ZIP_STAT_SIZE))
            throw TMetaReadError("ZIP member without a size: " + name);
        // An oversized member is skipped without an error; the other members are still read.
        if (status.size > static_cast<zip_uint64_t>(kMaxZipMemberSize)) continue;
        TMemoryReaderStream stream(ReadMember(archive.get(), index, status.size));
        // The callback runs while the archive is open; an exception it throws leaves this function
        // and the archive is discarded by its deleter.
        done(name, stream);
    }
}

} // namespace qorv::document
