// Reader of GNU gettext ".mo" message catalogues, the files that hold the program's translations.
// A catalogue comes from outside the program, so it is checked as a whole when it is read: every offset and
// length must lie inside the file, and a damaged catalogue is refused rather than used in part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class EMoCatalogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMoCatalog {
public:
    // Real catalogues are a few hundred kilobytes; anything far larger is not one of ours.
    static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;
    // gettext joins a message's context and its original text with this byte.
    static constexpr char kContextSeparator = '\x04';

    // An empty catalogue: every lookup fails.
    TMoCatalog() = default;

    // Parses the bytes of a catalogue in either byte order; raises EMoCatalogError when they are not one.
    static TMoCatalog FromBytes(std::string bytes);
    // Reads and parses a file; raises EMoCatalogError when it cannot be read, is larger than kMaxFileSize,
    // or is not a well-formed catalogue.
    static TMoCatalog LoadFromFile(const std::string& path);

    // The translation of `original`; none when the catalogue has no entry for it or the entry is untranslated
    // (an empty translation). The catalogue's header entry (the empty original) is never a translation.
    std::optional<std::string_view> Lookup(std::string_view original) const;
    // The translation of `original` in the message context `context` ("context\x04original" in the file).
    std::optional<std::string_view> Lookup(std::string_view context, std::string_view original) const;

    // Number of entries that can be looked up (the header entry not counted).
    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        std::uint32_t originalOffset;
        std::uint32_t originalLength;
        std::uint32_t translationOffset;
        std::uint32_t translationLength;
    };

    std::string_view OriginalOf(const Entry& entry) const;
    std::string_view TranslationOf(const Entry& entry) const;

    std::string bytes_;
    std::vector<Entry> entries_; // sorted by original text, first entry of equal originals kept
};

} // namespace qorv
