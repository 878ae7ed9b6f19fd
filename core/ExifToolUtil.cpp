#include "core/ExifToolUtil.h"

#include "core/DataPaths.h"
#include "core/Lang.h"
#include "metadata/ExifToolMeta.h"
#include "metadata/exiftool/ExifToolBatch.h"
#include "platform/ProgramLauncher.h"
#include "platform/Unicode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace qorv {

namespace {

// A run is given a start-up allowance and a share per file: ExifTool needs a few milliseconds for a photo,
// more for a large video on a slow disk.
constexpr std::int64_t kReadBaseMs = 7000;
constexpr std::int64_t kReadPerFileMs = 750;
constexpr std::int64_t kWriteMs = 5000;
constexpr std::int64_t kCapabilityQueryMs = 15000;

// What ExifTool reads and writes, for the whole process.
struct TCapabilityState {
    TExifToolCapabilities Lists;
    std::int32_t CachedVersion = 0;
    bool CacheIsGlobal = false;
    bool Loaded = false;
};

TCapabilityState& Capabilities() {
    static TCapabilityState state;
    return state;
}

// The cache beside the programs (which counts as global), else the one in the data folder, else nothing.
nlohmann::ordered_json LoadCacheObject() {
    try {
        nlohmann::ordered_json object = LoadJsonObjectFromFile(GetDataPath(TDataPathKind::ExifToolCacheProgram));
        object["global"] = true;
        return object;
    } catch (const EDataFileError&) {
    }
    try {
        return LoadJsonObjectFromFile(GetDataPath(TDataPathKind::ExifToolCache));
    } catch (const EDataFileError&) {
    }
    return nlohmann::ordered_json::object();
}

std::string TextMember(const nlohmann::ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void ReplaceFromText(std::set<std::string>& list, const std::string& text) {
    list.clear();
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view part = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        if (!part.empty()) list.emplace(part);
    }
}

std::string JoinedText(const std::set<std::string>& list) {
    std::string text;
    for (const std::string& entry : list) {
        if (!text.empty()) text += ';';
        text += entry;
    }
    return text;
}

std::string CurrentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string("/") : folder.string();
}

} // namespace

TExifToolUtil::TExifToolUtil() {
    ExePath = FindExifTool();
    if (ExePath.empty()) ExePath = ExifToolBesideProgram();
}

void TExifToolUtil::RequireProgram() const {
    if (!IsExecutableFile(ExePath)) throw EExifToolError(ExePath);
}

void TExifToolUtil::EnsureCapabilities() {
    if (!Capabilities().Loaded) LoadCapabilities();
}

void TExifToolUtil::LoadCapabilities() {
    TCapabilityState& state = Capabilities();
    const nlohmann::ordered_json cache = LoadCacheObject();
    const auto version = cache.find("version");
    state.CachedVersion = version != cache.end() && version->is_number_integer() ? version->get<std::int32_t>() : 0;
    ReplaceFromText(state.Lists.ReadableExtensions, TextMember(cache, "readable.extensions"));
    ReplaceFromText(state.Lists.WritableExtensions, TextMember(cache, "writable.extensions"));
    ReplaceFromText(state.Lists.WritableFields, TextMember(cache, "writable.fields"));
    const auto global = cache.find("global");
    state.CacheIsGlobal = global != cache.end() && global->is_boolean() && global->get<bool>();
    state.Loaded = true;

    const bool complete = state.CachedVersion == ProgramVersion && !state.Lists.ReadableExtensions.empty() &&
                          !state.Lists.WritableExtensions.empty() && !state.Lists.WritableFields.empty();
    // A query of the version alone could not change the lists: a cache that is good as it is costs no run.
    if (state.CacheIsGlobal || complete) return;
    Timeout = kCapabilityQueryMs;
    std::string output;
    if (IsExecutableFile(ExePath))
        output = TFileLauncher::RunProgramArgs(ExePath, {"-ver", "-listf", "-listwf", "-listw"}, Timeout, true);
    if (ParseExifToolCapabilities(output, state.Lists)) state.CachedVersion = ProgramVersion;

    nlohmann::ordered_json saved = LoadCacheObject();
    if (saved.value("global", false)) return;
    saved["version"] = state.CachedVersion;
    saved["readable.extensions"] = JoinedText(state.Lists.ReadableExtensions);
    saved["writable.extensions"] = JoinedText(state.Lists.WritableExtensions);
    saved["writable.fields"] = JoinedText(state.Lists.WritableFields);
    try {
        SaveJsonObjectToFile(GetDataPath(TDataPathKind::ExifToolCache), saved);
    } catch (const EDataFileError&) {
        // The lists are in memory for this process; the next one asks ExifTool again.
    }
}

void TExifToolUtil::ReadMetadata(const std::vector<TRenInfo*>& items) {
    RequireProgram();
    EnsureCapabilities();
    std::vector<TRenInfo*> pending;
    for (TRenInfo* item : items) {
        if (!item || item->Details().ExifToolLoaded) continue;
        if (CanRead(*item))
            pending.push_back(item);
        else
            item->EditDetails().ExifToolLoaded = true;
    }
    Timeout = kReadBaseMs + kReadPerFileMs * static_cast<std::int64_t>(pending.size());
    if (pending.empty()) return;

    std::vector<std::string> paths;
    paths.reserve(pending.size());
    const bool anyRelative =
        std::any_of(pending.begin(), pending.end(), [](const TRenInfo* item) { return item->ShortPath()[0] != '/'; });
    const std::string current = anyRelative ? CurrentFolder() : std::string("/");
    for (const TRenInfo* item : pending)
        paths.push_back(ExifToolArgumentPath(item->ShortPath(), current));
    std::vector<TExifToolFileResult> results = ReadExifToolValues(ExePath, paths, Timeout);

    for (std::size_t i = 0; i < pending.size(); ++i) {
        TRenInfo& item = *pending[i];
        TRenInfoDetails& details = item.EditDetails();
        details.ExifToolLoaded = true;
        details.ExifToolValues.Clear();
        TExifToolFileResult& result = results[i];
        if (!result.Reported) {
            item.SetStatus(kStatusExifToolError);
            item.StatusDetail = std::move(result.Detail);
            continue;
        }
        TMetaData* reader = dynamic_cast<TExifToolMeta*>(item.Reader.get());
        for (const auto& [name, value] : result.Values) {
            details.ExifToolValues.AddValue(name, value);
            if (reader) reader->Values.AddValue(name, value);
        }
    }
}

void ReadItemsWithExifTool(const std::vector<TRenInfo*>& items) {
    TExifToolUtil bridge;
    bridge.ReadMetadata(items);
}

void TExifToolUtil::ReadItem(TRenInfo& item) {
    ReadMetadata({&item});
}

bool TExifToolUtil::CanRead(const TRenInfo& item) {
    if (!item.IsFile || (item.Size <= 0 && item.Size != -1)) return false;
    const std::string extension = item.LowerExtension();
    if (extension.empty() || !Capabilities().Lists.ReadableExtensions.contains(extension)) return false;
    const std::size_t slash = item.FullPath.rfind('/');
    const char first = item.FullPath.c_str()[slash == std::string::npos ? 0 : slash + 1];
    return first != '-' && first != '.';
}

bool TExifToolUtil::WriteField(const std::string& fileName, const std::string& field, const std::string& value) {
    RequireProgram();
    EnsureCapabilities();
    const std::optional<std::string> tag = FieldTagName(field);
    if (!tag || !Capabilities().Lists.WritableFields.contains(*tag)) return false;
    Timeout = kWriteMs;
    const std::string path =
        ExifToolArgumentPath(fileName, fileName.starts_with('/') ? std::string("/") : CurrentFolder());
    try {
        TFileLauncher::RunProgramArgs(ExePath, {"-overwrite_original", "-" + field + "=" + value, path}, Timeout,
                                      false);
        return true;
    } catch (const EFileLauncherException&) {
        return false;
    }
}

std::vector<std::string> TExifToolUtil::GetWritableFields() {
    const std::set<std::string>& fields = Capabilities().Lists.WritableFields;
    return {fields.begin(), fields.end()};
}

bool TExifToolUtil::IsWritableExtension(std::string_view extension) {
    return Capabilities().Lists.WritableExtensions.contains(AsciiLowerCase(extension));
}

std::int32_t TExifToolUtil::CachedVersion() {
    return Capabilities().CachedVersion;
}

void TExifToolUtil::ForgetCapabilities() {
    Capabilities() = TCapabilityState{};
}

} // namespace qorv
