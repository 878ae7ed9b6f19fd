/*
 * Writes the "location" value into the program folder's "globalsettings" file and loads the
 * settings object from that file. WriteGlobalSettingsLocation decodes the current text, changes
 * only the location line through WithGlobalSettingsLocation, re-encodes it and replaces the file
 * atomically. TGlobalSettings reads through ReadGlobalSettingsFile, and Loaded lets EnsureLoaded
 * read only once.
 */
#include "core/GlobalSettings.h"

#include "core/DataPaths.h"
#include "core/IniText.h"
#include "platform/EntryOperations.h"
#include "platform/Unicode.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace qorv {

namespace {

std::optional<std::string> ReadSettingsBytes(const std::string& path) {
    return ReadFileBytes(path, std::numeric_limits<std::size_t>::max());
}

} // namespace

void WriteGlobalSettingsLocation(const std::string& path, int location) {
    TDecodedText decoded;
    const auto bytes = ReadSettingsBytes(path);
    // A missing file starts from empty text. A file that exists but cannot be read raises instead,
    // because writing over it would keep only the new line.
    if (!bytes && PathExists(path))
        throw EDataFileError("Unable to open file \"" + path + "\": " + std::strerror(errno));
    if (bytes) {
        auto read = DecodeText(*bytes, TTextEncoding::Utf8);
        if (!read) throw EDataFileError("Unable to read file \"" + path + "\": its text cannot be decoded");
        decoded = std::move(*read);
    }
    decoded.Text = WithGlobalSettingsLocation(decoded.Text, location);
    const auto encoded = EncodeText(decoded);
    if (!encoded) throw EDataFileError("Unable to convert the text of \"globalsettings\"");
    WriteFileAtomically(path, *encoded);
}

void TGlobalSettings::EnsureLoaded() {
    if (!Loaded) Reload();
}

void TGlobalSettings::Reload() {
    const TGlobalSettingsValues values = ReadGlobalSettingsFile(GetDataPath(TDataPathKind::GlobalSettings));
    Location = values.Location;
    InstallerAccepted = values.InstallerAccepted;
    Loaded = true;
}

} // namespace qorv
