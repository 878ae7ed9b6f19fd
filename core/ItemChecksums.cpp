#include "core/RenInfo.h"

#include "platform/FileDigest.h"

#include <utility>

namespace qorv {

std::string TRenInfo::GetMD5() {
    if (Details().MD5Hex.empty() && Size > 0) {
        std::string digest = FileDigestHex(FullPath, TDigestAlgorithm::MD5, false);
        if (!digest.empty()) EditDetails().MD5Hex = std::move(digest);
    }
    return Details().MD5Hex;
}

std::string TRenInfo::GetSHA1() {
    if (Details().SHA1Hex.empty() && Size > 0) {
        std::string digest = FileDigestHex(FullPath, TDigestAlgorithm::SHA1, true);
        if (!digest.empty()) EditDetails().SHA1Hex = std::move(digest);
    }
    return Details().SHA1Hex;
}

} // namespace qorv
