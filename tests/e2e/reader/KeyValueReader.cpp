// A metadata reader only the tests have, built into a copy of qorvc: files ending in ".qorvmeta" hold
// "key=value" lines, read as an audio file's fields, so the way from a reader's keys to a tag's value is tested
// through the whole program before any real format reader exists. A line "!" is damaged data: reading stops
// there as a real reader stops on a malformed block.
#include "metadata/MetaFileFactory.h"

#include <string>

namespace qorv::e2e {
namespace {

constexpr std::int64_t kMaxFile = 64 * 1024;

class TKeyValueMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TKeyValueMeta";

    void LoadFromStream(TReaderStream& stream) override {
        const std::string text = stream.ReadAtMost(kMaxFile);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string_view line = std::string_view(text).substr(start, end - start);
            if (line == "!") throw TMetaReadError("damaged line");
            if (const std::size_t equals = line.find('='); equals != std::string_view::npos)
                AddValue(NormalizeKey(line.substr(0, equals)), line.substr(equals + 1));
            start = end + 1;
        }
    }
};

const bool registered = [] {
    TMetaFileFactory::RegisterReader(".qorvmeta", TReaderClass::Of<TKeyValueMeta>(), kCategoryAudio);
    return true;
}();

} // namespace
} // namespace qorv::e2e
