#include "platform/ScratchFiles.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace qorv {

TFileDescriptor CreateMemoryFile(const std::string& name) {
    return TFileDescriptor(::memfd_create(name.c_str(), MFD_CLOEXEC));
}

std::string PathOfOpenFile(const TFileDescriptor& fd) {
    return "/proc/self/fd/" + std::to_string(fd.Get());
}

bool ReplaceFileContent(const TFileDescriptor& fd, std::string_view bytes) {
    return ::ftruncate(fd.Get(), 0) == 0 && WriteAllBytesAt(fd.Get(), bytes, 0);
}

std::string MakeTemporaryFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + ".XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace qorv
