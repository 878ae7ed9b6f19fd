/*
 * Gives the inherited TIFF reading the header magic 85 in place of 42.
 */
#include "metadata/image/Rw2Meta.h"

namespace qorv::image {

namespace {

constexpr std::uint16_t kRw2Magic = 85;

} // namespace

std::uint16_t TRW2Meta::GetTiffMagic() const {
    return kRw2Magic;
}

} // namespace qorv::image
