// The parts of a path as text: only "/" separates, the file name is what follows the last one, and its
// extension runs from its last "." unless that dot leads the name (".profile" has none).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorv {

inline std::size_t FileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Up to and including the last "/"; empty for a bare name.
inline std::string FolderPartOf(std::string_view path) {
    return std::string(path.substr(0, FileNameStart(path)));
}

// The extension with its dot; empty when there is none. One pass from the end, as every name of a run
// passes through here several times.
inline std::string_view ExtensionView(std::string_view path) {
    for (std::size_t i = path.size(); i-- > 0;) {
        const char c = path[i];
        if (c == '/') return {};
        if (c == '.') return i == 0 || path[i - 1] == '/' ? std::string_view() : path.substr(i);
    }
    return {};
}

} // namespace qorv
