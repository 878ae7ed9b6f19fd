#include "core/RenInfo.h"

#include "platform/FileDigest.h"

#include <utility>

namespace qorv {

namespace {

// The checksum of the item's file, kept in cache; a file that cannot be read leaves its reason on the item.
const std::string& CachedDigest(TRenInfo& item, std::string TRenInfoDetails::*cache, TDigestAlgorithm algorithm,
                                bool upperCase) {
    if ((item.Details().*cache).empty() && item.Size > 0) {
        int unreadable = 0;
        std::string digest = FileDigestHex(item.FullPath, algorithm, upperCase, &unreadable);
        if (!digest.empty())
            item.EditDetails().*cache = std::move(digest);
        else if (unreadable != 0)
            item.EditDetails().ContentError = unreadable;
    }
    return item.Details().*cache;
}

} // namespace

std::string TRenInfo::GetMD5() {
    return CachedDigest(*this, &TRenInfoDetails::MD5Hex, TDigestAlgorithm::MD5, false);
}

std::string TRenInfo::GetSHA1() {
    return CachedDigest(*this, &TRenInfoDetails::SHA1Hex, TDigestAlgorithm::SHA1, true);
}

} // namespace qorv
