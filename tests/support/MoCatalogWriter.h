// Builds ".mo" catalogues in memory for tests of the translations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qorv::test {

using MoEntries = std::vector<std::pair<std::string, std::string>>;

// Writes a ".mo" catalogue the way msgfmt lays it out: header, the two descriptor tables, then the strings,
// each followed by its zero byte.
inline std::string BuildMo(const MoEntries& entries, bool bigEndian = false, std::uint32_t revision = 0) {
    std::string out;
    const auto put32 = [&out, bigEndian](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t next = translations + 8 * count;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> originalSpans, translationSpans;
    std::string strings;
    for (const auto& [original, translation] : entries) {
        originalSpans.emplace_back(static_cast<std::uint32_t>(original.size()), next);
        strings += original + '\0';
        next += static_cast<std::uint32_t>(original.size()) + 1;
    }
    for (const auto& [original, translation] : entries) {
        translationSpans.emplace_back(static_cast<std::uint32_t>(translation.size()), next);
        strings += translation + '\0';
        next += static_cast<std::uint32_t>(translation.size()) + 1;
    }
    for (std::uint32_t value : {0x950412deu, revision, count, originals, translations, 0u, 0u})
        put32(value);
    for (const auto* spans : {&originalSpans, &translationSpans})
        for (const auto& [length, offset] : *spans) {
            put32(length);
            put32(offset);
        }
    return out + strings;
}

} // namespace qorv::test
