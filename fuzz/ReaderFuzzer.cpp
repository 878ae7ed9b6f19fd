// Feeds each input to a metadata reader, as the item list would read a file of that name. A family target
// (built with QORV_FUZZ_EXTENSIONS, such as ".mp3,.flac,.ogg") takes the reader from the input's first byte
// and the file from the rest, so one campaign covers every format of the family; the environment variable
// QORV_FUZZ_EXTENSION=.jpg pins one extension and feeds the whole input as the file:
//   build/fuzz/fuzz/qorv_fuzz_image corpus/
//   QORV_FUZZ_EXTENSION=.jpg build/fuzz/fuzz/qorv_fuzz_image corpus/
// A reader may stop on damaged data with its own error; any other exception, a crash, a hang or an unbounded
// allocation is a finding.
#include "fuzz/FuzzInput.h"
#include "metadata/MetaFileFactory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

#ifndef QORV_FUZZ_EXTENSIONS
#define QORV_FUZZ_EXTENSIONS ""
#endif

std::vector<std::string> extensions;
bool pinned = false; // one extension for every input, no selector byte
std::optional<qorv::fuzz::TMemoryFile> input;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* chosen = std::getenv("QORV_FUZZ_EXTENSION"); chosen && *chosen) {
        extensions = {chosen};
        pinned = true;
    } else {
        extensions = qorv::fuzz::SplitList(QORV_FUZZ_EXTENSIONS);
    }
    if (extensions.empty()) {
        std::fprintf(stderr, "Set QORV_FUZZ_EXTENSION to an extension that has a reader (such as .jpg)\n");
        std::exit(2);
    }
    for (const std::string& extension : extensions)
        if (!qorv::TMetaFileFactory::CreateReader(extension)) {
            std::fprintf(stderr, "%s has no reader\n", extension.c_str());
            std::exit(2);
        }
    input.emplace("qorv-fuzz-reader");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t choice = 0;
    if (!pinned) {
        if (size == 0) return 0;
        choice = data[0] % extensions.size();
        ++data;
        --size;
    }
    input->Write(data, size);
    std::unique_ptr<qorv::TMetaData> reader = qorv::TMetaFileFactory::CreateReader(extensions[choice]);
    try {
        reader->LoadFromFile(input->Path());
    } catch (const qorv::TMetaReadError&) {
        // Damaged data ends the reading; what was read stays and is looked at below.
    }
    // What the item and the windows do with a loaded reader.
    for (const auto& [key, value] : reader->Values.Values())
        (void)reader->GetValue(key);
    (void)reader->Values.GetDisplayList();
    (void)reader->GetDateTime("DateTimeOriginal");
    (void)reader->GetInteger("Width");
    if (auto thumbnail = reader->ReadThumbnail(input->Path())) (void)thumbnail->Size();
    return 0;
}
