#include "metadata/blocks/MakerNote.h"

namespace qorv::blocks {

namespace {
constexpr std::uint8_t kMakerNoteKind = 2;
}

// A Nikon maker note: its own TIFF header (offsets count from it) and one directory; the chain that may follow
// holds nothing the maker-note table names.
void TMakerNote::LoadFromStream(TReaderStream& stream) {
    std::uint32_t firstOffset = 0;
    if (!ReadTiffHeader(stream, firstOffset)) return;
    stream.Seek(BasePosition + firstOffset);
    ReadDirectory(stream, kMakerNoteKind);
}

} // namespace qorv::blocks
