// Reads each input twice, as a run that names files by a few fields does and as the desktop program does: once
// by field (only the fields asked for, TMetaNeed::Fields) and once in full. The readers that read by field
// must give every asked field the value the full read gives, and fail on the same inputs; a difference is a
// finding (the program aborts), as is anything ReaderFuzzer.cpp counts as one.
// Input: a byte that picks the reader from QORV_FUZZ_EXTENSIONS, two bytes whose bits pick the fields asked
// for from kFieldChoices, then the file.
//   build/fuzz/fuzz/qorv_fuzz_fields corpus/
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
#define QORV_FUZZ_EXTENSIONS ".mp3"
#endif

// The names a song is named by, in the spellings of every tag version, and those derived from others.
constexpr std::string_view kFieldChoices[] = {
    "Title", "Lead performer",       "Artist",    "Album",           "Year",        "Genre",    "Track number",
    "Track", "Part of a set",        "PartOfSet", "AudioSampleRate", "ChannelMode", "Comments", "Recording time",
    "Band",  "Unsynchronised lyric",
};
constexpr std::size_t kChoiceBytes = 2;

std::vector<std::string> extensions;
std::optional<qorv::fuzz::TMemoryFile> input;

struct TReadResult {
    std::unique_ptr<qorv::TMetaData> Reader;
    bool Failed = false;
};

TReadResult Read(const std::string& extension, qorv::TMetaNeed need, qorv::TMetaFields fields) {
    TReadResult result{qorv::TMetaFileFactory::CreateReader(extension)};
    result.Reader->SetNeed(need, std::move(fields));
    try {
        result.Reader->LoadFromFile(input->Path());
    } catch (const qorv::TMetaReadError&) {
        result.Failed = true;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    extensions = qorv::fuzz::SplitList(QORV_FUZZ_EXTENSIONS);
    for (const std::string& extension : extensions)
        if (!qorv::TMetaFileFactory::CreateReader(extension)) {
            std::fprintf(stderr, "%s has no reader\n", extension.c_str());
            std::exit(2);
        }
    input.emplace("qorv-fuzz-fields");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + kChoiceBytes) return 0;
    const std::string& extension = extensions[data[0] % extensions.size()];
    const unsigned choice = unsigned{data[1]} << 8 | data[2];
    data += 1 + kChoiceBytes;
    size -= 1 + kChoiceBytes;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::size(kFieldChoices); ++i)
        if (choice >> i & 1u) names.emplace_back(kFieldChoices[i]);
    input->Write(data, size);

    const TReadResult byField =
        Read(extension, qorv::TMetaNeed::Fields, std::make_shared<const qorv::TMetaFieldSet>(names));
    const TReadResult whole = Read(extension, qorv::TMetaNeed::Everything, nullptr);
    if (byField.Failed != whole.Failed) {
        std::fprintf(stderr, "%s: the read by field %s, the full read %s\n", extension.c_str(),
                     byField.Failed ? "failed" : "succeeded", whole.Failed ? "failed" : "succeeded");
        std::abort();
    }
    for (const std::string& name : names) {
        const std::string asked = byField.Reader->GetValue(name);
        const std::string full = whole.Reader->GetValue(name);
        if (asked != full) {
            std::fprintf(stderr, "%s: %s read by field is \"%s\", in full \"%s\"\n", extension.c_str(), name.c_str(),
                         asked.c_str(), full.c_str());
            std::abort();
        }
    }
    (void)byField.Reader->Values.GetDisplayList();
    return 0;
}
