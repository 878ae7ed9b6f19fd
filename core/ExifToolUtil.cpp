#include "core/ExifToolUtil.h"

#include "core/DataPaths.h"
#include "core/Lang.h"
#include "metadata/ExifToolMeta.h"
#include "metadata/exiftool/ExifToolBatch.h"
#include "platform/OpenedFiles.h"
#include "platform/ProgramLauncher.h"
#include "platform/ScratchFiles.h"
#include "platform/Unicode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>

namespace qorv {

namespace {

// A run is given a start-up allowance and a share per file: ExifTool needs a few milliseconds for a photo,
// more for a large video on a slow disk. The allowances are wall-clock bounds against a program that hangs,
// so they leave room for a busy machine, where starting Perl alone can take seconds.
constexpr std::int64_t kReadBaseMs = 20000;
constexpr std::int64_t kReadPerFileMs = 750;
constexpr std::int64_t kWriteMs = 20000;
// Asked once per program version and then kept in the cache; listing every writable tag is ExifTool's
// slowest answer.
constexpr std::int64_t kCapabilityQueryMs = 60000;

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
        // Most installations have none beside the programs; a damaged one is passed over like a missing one.
    }
    try {
        return LoadJsonObjectFromFile(GetDataPath(TDataPathKind::ExifToolCache));
    } catch (const EDataFileError&) {
        // No cache yet, or a damaged one: ExifTool is asked again, and what it says is cached anew.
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
    const std::string folder = CurrentFolderPath();
    return folder.empty() ? std::string("/") : folder;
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
    TProgramRun run;
    if (IsExecutableFile(ExePath))
        RunCommandWithTimeOut(ExePath, {"-ver", "-listf", "-listwf", "-listw"}, {.TimeOutMs = Timeout}, run);
    // A run cut off at its time-out may end in the middle of a list; kept, the cut list would pass for
    // complete in every later process.
    if (!run.TimedOut && !run.OutputCut && ParseExifToolCapabilities(run.Output, state.Lists))
        state.CachedVersion = ProgramVersion;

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
    // Without the list of formats (the query failed or timed out) every file is handed over, and ExifTool
    // says which it cannot read: taking none would name the files as if they had no values.
    const bool formatsKnown = !Capabilities().Lists.ReadableExtensions.empty();
    std::vector<TRenInfo*> pending;
    for (TRenInfo* item : items) {
        if (!item || item->Details().ExifToolLoaded) continue;
        if (formatsKnown ? CanRead(*item) : CanReadWhateverTheFormat(*item))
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
            // Handed over without the format list: a format ExifTool does not read is one CanRead would have
            // passed by, not a failure.
            if (!formatsKnown && result.Detail == "ExifTool: Unknown file type") continue;
            item.SetStatus(kStatusExifToolError);
            item.StatusDetail = std::move(result.Detail);
            continue;
        }
        TMetaData* reader = dynamic_cast<TExifToolMeta*>(item.Reader.get());
        bool refused = false;
        for (const auto& [name, value] : result.Values) {
            details.ExifToolValues.AddValue(name, value);
            if (reader) reader->Values.AddValue(name, value);
            refused = refused || name == "Error";
        }
        // A file ExifTool could not open is reported with an error in place of its values ("Error opening
        // file"); the system's reason goes to the item, whose names must not be made as if it had no data.
        if (refused && !OpenForReadingWithoutWaiting(item.FullPath).Valid()) details.ContentError = errno;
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
    const std::string extension = item.LowerExtension();
    return !extension.empty() && Capabilities().Lists.ReadableExtensions.contains(extension) &&
           CanReadWhateverTheFormat(item);
}

bool TExifToolUtil::CanReadWhateverTheFormat(const TRenInfo& item) {
    if (!item.IsFile || (item.Size <= 0 && item.Size != -1) || item.LowerExtension().empty()) return false;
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
