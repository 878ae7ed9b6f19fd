// The reader of Outlook message files: the Internet transport headers a received message keeps, read from its
// compound file and handed to an e-mail header reader as a child. Drafts and locally composed messages have none.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::document {

class TMsgMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TMsgMeta";

    void LoadFromStream(TReaderStream& stream) override;
};

} // namespace qorv::document
