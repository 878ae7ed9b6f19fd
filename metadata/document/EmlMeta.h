// The reader of Internet mail messages: sender, recipients, subject, thread topic, date and mailer from the
// header block, with encoded words decoded and address lists split into display names and addresses. The
// Outlook message reader feeds it the transport headers of a ".msg" file.
#pragma once

#include "metadata/MetaData.h"

#include <optional>
#include <string>

namespace qorv::document {

class TEmlMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TEmlMeta";

    void LoadFromStream(TReaderStream& stream) override;
};

// The value of a header with its encoded words ("=?charset?Q?text?=", "=?charset?B?text?=") decoded to UTF-8;
// text around and between them kept as it stands.
std::string DecodeEncodedWords(std::string_view value);
// A mail date ("Tue, 1 Jul 2003 10:52:37 +0200") as "2003-07-01T10:52:37+02:00", the zone kept; the value
// unchanged when it does not have the parts of one; nullopt when its parts form no real date and time.
std::optional<std::string> MailDateToIso(std::string_view value);

} // namespace qorv::document
