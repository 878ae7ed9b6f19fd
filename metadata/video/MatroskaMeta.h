// The reader of Matroska and WebM files: document type, segment information (title, applications, date,
// duration), track properties (kind, codec, language, picture and display size, frame rate, audio format) and
// the simple tags.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>

namespace qorv::video {

class TMatroskaMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TMatroskaMeta";

    // Walks the elements from the stream's position up to the first cluster or the end of the stream.
    void LoadFromStream(TReaderStream& stream) override;

private:
    // The handlers of the elements the walk reads in place; each consumes exactly `size` bytes.
    void ReadInfo(TReaderStream& stream, std::int64_t size);
    void ReadSimpleTag(TReaderStream& stream, std::int64_t size);
    void ReadCodecId(std::string_view codecId);
    // An element of the main walk other than the containers; false when it is not one the reader stores.
    bool ReadTrackField(TReaderStream& stream, std::uint64_t id, std::uint64_t size);
};

} // namespace qorv::video
