// Feeds each input as an undo record: the first byte chooses an undo file (even), read as the undo window
// reads it, or the journal of a run that died (odd), which the undo list turns into an undo job when it loads
// the undo folder; that job is then read too. The documented errors of a damaged file are expected; anything
// else, a crash, a hang or an unbounded allocation is a finding.
#include "fuzz/FuzzInput.h"
#include "methods/Undo.h"

#include "core/DataPaths.h"
#include "core/FileOperations.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

std::optional<qorv::fuzz::TMemoryFile> input;
std::string folder; // the undo folder the journals go to

void ReadUndoFile(const std::string& path) {
    qorv::TUndoList list;
    try {
        list.LoadFromFile(path);
    } catch (const qorv::EDataFileError&) {
    } catch (const qorv::EUndoError&) {
    } catch (const qorv::EBatchModeError&) {
    }
    for (int i = 0; i < list.Count(); ++i)
        (void)list.GetItem(i).OldFileName;
    // Whatever the damage, reading what can be read raises only when nothing is an undo job.
    try {
        (void)list.LoadReadable(path);
    } catch (const qorv::EDataFileError&) {
    } catch (const qorv::EUndoError&) {
    }
    try {
        (void)qorv::TUndoList::ReadDateTime(path);
    } catch (const qorv::EDataFileError&) {
    } catch (const qorv::EConvertError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input.emplace("qorv-fuzz-undo");
    folder = qorv::fuzz::ScratchFolder("qorv-fuzz-undo");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (!(data[0] & 1)) {
        input->Write(data + 1, size - 1);
        ReadUndoFile(input->Path());
        return 0;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    {
        std::ofstream journal(qorv::TUndoList::JournalPathFor(folder + "/1765618200.json"), std::ios::binary);
        journal.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    qorv::TUndoJobList jobs;
    try {
        jobs.Load(folder);
    } catch (const qorv::EDataFileError&) {
    } catch (const qorv::EUndoError&) {
    }
    for (int i = 0; i < jobs.Count(); ++i)
        ReadUndoFile(jobs.GetItem(i).FileName);
    return 0;
}
