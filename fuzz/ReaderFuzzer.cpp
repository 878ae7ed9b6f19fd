// Feeds each input to the metadata reader of one extension, as the item list would read a file of that name:
//   QORV_FUZZ_EXTENSION=.jpg build/fuzz/fuzz/qorv_fuzz_reader corpus/
// A reader may stop on damaged data with its own error; any other exception, a crash, a hang or an unbounded
// allocation is a finding.
#include "metadata/MetaFileFactory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::string extension;
std::string path; // a memory file the input is written to, so readers that open files themselves are fed too
int fd = -1;

bool WriteInput(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* chosen = std::getenv("QORV_FUZZ_EXTENSION");
    if (!chosen || !qorv::TMetaFileFactory::CreateReader(chosen)) {
        std::fprintf(stderr, "QORV_FUZZ_EXTENSION must name an extension that has a reader (such as .jpg)\n");
        std::exit(2);
    }
    extension = chosen;
    fd = memfd_create("qorv-fuzz-input", MFD_CLOEXEC);
    if (fd < 0) {
        std::perror("memfd_create");
        std::exit(2);
    }
    path = "/proc/self/fd/" + std::to_string(fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!WriteInput(data, size)) std::abort();
    std::unique_ptr<qorv::TMetaData> reader = qorv::TMetaFileFactory::CreateReader(extension);
    try {
        reader->LoadFromFile(path);
    } catch (const qorv::TMetaReadError&) {
        // Damaged data ends the reading; what was read stays and is looked at below.
    }
    // What the item and the windows do with a loaded reader.
    for (const auto& [key, value] : reader->Values.Values())
        (void)reader->GetValue(key);
    (void)reader->Values.GetDisplayList();
    (void)reader->GetDateTime("DateTimeOriginal");
    (void)reader->GetInteger("Width");
    return 0;
}
