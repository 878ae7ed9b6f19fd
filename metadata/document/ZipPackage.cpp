#include "metadata/document/ZipPackage.h"

#include "platform/OpenedFiles.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace qorv::document {

namespace {

struct TArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TMemberCloser {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;
using TMember = std::unique_ptr<zip_file_t, TMemberCloser>;

// Reading anything but a regular file (a pipe, a device) could block or never end.
void CheckRegularFile(const std::string& fileName) {
    if (!IsRegularFile(fileName)) throw TMetaReadError("cannot open " + fileName + " as a ZIP archive");
}

TArchive OpenArchive(const std::string& fileName) {
    CheckRegularFile(fileName);
    int error = 0;
    TArchive archive(zip_open(fileName.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string message = std::string("not a ZIP archive: ") + zip_error_strerror(&details);
        zip_error_fini(&details);
        throw TMetaReadError(message);
    }
    return archive;
}

// The member's bytes; the size the directory states is only a bound, the data decides.
std::string ReadMember(zip_t* archive, zip_uint64_t index, zip_uint64_t size) {
    TMember member(zip_fopen_index(archive, index, 0));
    if (!member) throw TMetaReadError(std::string("ZIP member cannot be opened: ") + zip_strerror(archive));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const zip_int64_t read = zip_fread(member.get(), bytes.data() + done, bytes.size() - done);
        if (read < 0)
            throw TMetaReadError(std::string("ZIP member cannot be read: ") + zip_file_strerror(member.get()));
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
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* listed = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!listed) continue;
        const std::string name = listed;
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        zip_stat_t status;
        zip_stat_init(&status);
        if (zip_stat_index(archive.get(), index, 0, &status) != 0 || !(status.valid & ZIP_STAT_SIZE))
            throw TMetaReadError("ZIP member without a size: " + name);
        if (status.size > static_cast<zip_uint64_t>(kMaxZipMemberSize)) continue;
        TMemoryReaderStream stream(ReadMember(archive.get(), index, status.size));
        done(name, stream);
    }
}

} // namespace qorv::document
