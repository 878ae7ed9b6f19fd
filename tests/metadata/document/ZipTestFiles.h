// ZIP packages written in code for the package reader tests: members in the order given, deflated.
#pragma once

#include "support/TempDir.h"

#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qorv::test {

using ZipMembers = std::vector<std::pair<std::string, std::string>>;

// Writes the archive to folder/relative and returns its path.
inline std::string WriteZip(const TempDir& folder, const std::string& relative, const ZipMembers& members) {
    const std::string path = folder / relative;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create " + path);
    for (const auto& [name, content] : members) {
        // The bytes stay owned by members until zip_close has written them.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

} // namespace qorv::test
