#include "methods/OutputFolder.h"
#include "core/Lang.h"

#include "core/RenInfo.h"
#include "methods/MethodFields.h"
#include "platform/ScratchFiles.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyOutputFolder = "outputfolder";

const TMethodFields<TBatchMethodOutputFolder> kOutputFolderFields = {
    TextField(kKeyOutputFolder, kKeyOutputFolder, &TBatchMethodOutputFolder::OutputFolder),
};

// Linux has no drive letters or server shares: a folder names its own place exactly when it is absolute.
bool HasDrivePart(const std::string& folder) {
    return !folder.empty() && folder.front() == '/';
}

} // namespace

std::string TBatchMethodOutputFolder::GetDisplayName() const {
    return {};
}

std::string TBatchMethodOutputFolder::GetMethodName() const {
    return "outputfolder";
}

void TBatchMethodOutputFolder::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kOutputFolderFields, object);
}

Json TBatchMethodOutputFolder::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kOutputFolderFields);
}

void TBatchMethodOutputFolder::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kOutputFolderFields, list);
}

void TBatchMethodOutputFolder::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kOutputFolderFields, list);
}

void TBatchMethodOutputFolder::Apply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) {
    BeginApply(items, testOnly, context);
    for (std::size_t index = 0; index < items.size(); ++index)
        ApplyItem(*items[index], static_cast<int>(index), context);
}

void TBatchMethodOutputFolder::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    prepared_ = TPreparedTags::GetPrepared(OutputFolder);
}

void TBatchMethodOutputFolder::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (!prepared_) {
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    const std::string folder = prepared_->Evaluate(item, index, context);
    // Whether the folder is absolute is the user's choice, made by the pattern as written: a value never makes it
    // so, neither an empty one in front of the user's "/" ("<Artist>/x" for a song without an artist) nor one
    // that holds a "/" where the replacement is switched off.
    item.NewFolder = HasDrivePart(OutputFolder) ? folder : ResolveRelativeFolder(item.Folder, folder);
    // Left in place, a backslash would only make a folder with an odd name, and the C calls would cut the path
    // short at a NUL byte: the item fails instead.
    if (folder.find_first_of(std::string_view("\\\0", 2)) != std::string::npos && item.Status < kStatusFirstError)
        item.SetStatus(kStatusForbiddenCharacter);
}

std::string TBatchMethodOutputFolder::ResolveRelativeFolder(const std::string& itemFolder,
                                                            const std::string& relative) {
    std::filesystem::path base(itemFolder);
    if (base.is_relative()) {
        const std::string current = CurrentFolderPath();
        if (!current.empty()) base = std::filesystem::path(current) / base;
    }
    std::string full = base.string();
    if (full.empty() || full.back() != '/') full += '/';
    return std::filesystem::path(full + relative).lexically_normal().string();
}

} // namespace qorv
