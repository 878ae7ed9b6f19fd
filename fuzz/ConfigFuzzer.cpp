// Feeds each input as the settings file "config.json" of the data folder: the settings are loaded from it and
// saved back over it, as the desktop program does at start and at exit. A file the settings cannot take is
// refused with EDataFileError; anything else, a crash, a hang or an unbounded allocation is a finding.
#include "core/Config.h"
#include "core/DataPaths.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string home; // XDG_CONFIG_HOME of the process: the data folder lies below it

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    home = qorv::fuzz::ScratchFolder("qorv-fuzz-config");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = qorv::GetDataPath(qorv::TDataPathKind::Config);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qorv::TConfig config;
    try {
        config.Load();
    } catch (const qorv::EDataFileError&) {
    }
    try {
        config.Save();
    } catch (const qorv::EDataFileError&) {
    }
    return 0;
}
