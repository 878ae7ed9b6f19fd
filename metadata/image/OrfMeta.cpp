/*
 * Overrides GetTiffMagic so that ORF files report their own magic number.
 */
#include "metadata/image/OrfMeta.h"

namespace qorv::image {

namespace {

constexpr std::uint16_t kOrfMagic = 0x4F52;

} // namespace

std::uint16_t TOrfMeta::GetTiffMagic() const {
    return kOrfMagic;
}

} // namespace qorv::image
