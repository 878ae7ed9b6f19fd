// The reader of JPEG 2000 files (JP2, JPX, JPM, Motion JPEG 2000) and of JPEG XL files in their box container:
// the brand, the image size, the XML boxes as flat element paths and, for motion files, the movie box.
#pragma once

#include "metadata/MetaData.h"

#include <map>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace qorv::isomedia {

class TJpeg2000Meta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TJpeg2000Meta";

    void LoadFromStream(TReaderStream& stream) override;
    // The base rule, then every letter lower-cased but the first: dc:title -> Title, rdf:RDF -> Rdf.
    std::string NormalizeKey(std::string_view name) const override;

private:
    void ReadBoxes(TReaderStream& stream, int depth);
    // Reads one box; true when it could be a real one.
    bool ReadBox(TReaderStream& stream, int depth);
    void ReadXml(const std::string& text);
    void WalkXml(const pugi::xml_node& node, const std::string& path, std::map<std::string, std::string>& paths,
                 std::vector<std::string>& order, int depth) const;
};

} // namespace qorv::isomedia
