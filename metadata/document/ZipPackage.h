// Single named members of a ZIP package (office documents, e-books) taken out into memory, for the readers of
// formats whose metadata lies in a small XML member.
#pragma once

#include "metadata/toolkit/ReaderStream.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qorv::document {

// Property members are kilobytes; a larger one is not metadata and is passed over unread.
inline constexpr std::int64_t kMaxZipMemberSize = 16 * 1024 * 1024;

// Receives one extracted member: its name in the archive and its bytes, positioned at 0.
using TZipMemberDone = std::function<void(std::string_view name, TMemoryReaderStream& stream)>;

// Opens the archive at fileName and hands each member whose name is exactly one of names to done, in the order
// the archive lists them; names that are missing are not reported. A file that cannot be opened or is not a ZIP
// archive, and a member that cannot be decompressed, raise TMetaReadError.
void ExtractZipMembers(const std::string& fileName, std::initializer_list<std::string_view> names,
                       const TZipMemberDone& done);

} // namespace qorv::document
