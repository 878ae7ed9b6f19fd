#include "metadata/document/MsgMeta.h"

#include "metadata/document/CompoundFile.h"
#include "metadata/document/EmlMeta.h"
#include "metadata/toolkit/StreamText.h"

// A message is a compound file whose properties are streams named "__substg1.0_" + property tag + type. The
// transport headers are property 0x007D, type 0x001F (a UTF-16LE string). Attachments and embedded messages
// are storages of their own and may hold the same stream; all of them feed one e-mail child, the first value of
// a field winning.

namespace qorv::document {

namespace {

constexpr std::string_view kTransportHeadersStream = "__substg1.0_007D001F";
constexpr std::int32_t kEmailPriority = 1;

} // namespace

void TMsgMeta::LoadFromStream(TReaderStream& stream) {
    const std::optional<TCompoundFile> file = TCompoundFile::Open(stream);
    if (!file) return;
    for (const TCompoundEntry& entry : file->Entries()) {
        if (entry.Name != kTransportHeadersStream || entry.Type != TCompoundEntry::kStreamType) continue;
        // A stream whose sectors lie outside the file gives no headers; the other entries are still looked at.
        const std::optional<std::string> bytes = file->ReadStream(entry);
        if (!bytes) continue;
        const std::string text = DecodeText(*bytes, TTextEncoding::Utf16LE);
        if (text.empty()) continue;
        TMemoryReaderStream headers(text);
        Children.GetOrAddReader<TEmlMeta>(kEmailPriority).LoadFromStream(headers);
    }
}

} // namespace qorv::document
