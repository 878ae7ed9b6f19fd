// Feeds each input as a method-list file: the first byte chooses the JSON form (even) or the old INI form
// (odd), the rest is the file. A list that loads is saved again in both forms and its methods are run in a
// test run over a few items, as the console program would. A file that cannot be loaded is refused with
// EMethodListFileError; a method that cannot run raises for the run to report. Anything else, a crash, a hang or
// an unbounded allocation is a finding.
#include "fuzz/FuzzInput.h"
#include "methods/BatchMethod.h"
#include "methods/MethodPersist.h"
#include "methods/NameCollision.h"

#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "platform/DateTime.h"
#include "tags/PreparedTags.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

std::optional<qorv::fuzz::TMemoryFile> input;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input.emplace("qorv-fuzz-methodlist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool iniForm = data[0] & 1;
    qorv::TBatchMethodPersist::TMethods methods;
    std::unique_ptr<qorv::TNameCollisionRule> rule;
    qorv::TBatchMode mode{};
    std::string outputFolder;
    bool pairRename = false;
    try {
        if (iniForm) {
            input->Write(data + 1, size - 1);
            qorv::TBatchMethodPersist::LoadFromIniFile(input->Path(), methods, rule, mode, outputFolder, pairRename);
        } else {
            std::istringstream stream(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            qorv::TBatchMethodPersist::LoadFromJsonStream(stream, "fuzz.qorv", methods, rule, mode, outputFolder,
                                                          pairRename);
        }
    } catch (const qorv::EMethodListFileError&) {
        return 0;
    }

    // Items that are never loaded from disk: names with and without extensions, a folder.
    qorv::TRenInfoList items;
    items.push_back(std::make_unique<qorv::TRenInfo>("/nonexistent/qorv fuzz/Photo 01.JPG", true));
    items.push_back(std::make_unique<qorv::TRenInfo>("/nonexistent/qorv fuzz/.profile", true));
    items.push_back(std::make_unique<qorv::TRenInfo>("/nonexistent/qorv fuzz/Älbum – Ünïcode", false));
    qorv::TRenInfoRefs refs;
    for (const auto& item : items)
        refs.push_back(item.get());
    qorv::TRunContext context;
    context.RunItems = &items;
    context.RunItemCount = static_cast<std::uint32_t>(items.size());
    context.BatchNow = qorv::EncodeDateTime({2026, 12, 13, 9, 30, 0});
    // The runner empties the process-wide cache of prepared patterns between runs once it holds many; here every
    // input is a run of its own, so the cache is emptied after each.
    struct TFreePatterns {
        ~TFreePatterns() { qorv::PreparedTagsCache().FreeAll(); }
    } freePatterns;
    for (const auto& method : methods) {
        (void)method->SaveToJSON();
        qorv::TNameValueList strings;
        method->SaveToStrings(strings);
        try {
            method->ApplyIfActive(refs, true, context);
        } catch (const std::exception&) {
            // The run stops and reports the method's error.
        }
    }
    return 0;
}
