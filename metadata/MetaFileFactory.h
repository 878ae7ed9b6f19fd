// Which metadata reader reads a file and which media category the file has, decided from its extension alone,
// and the file-type description shown in the item list.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qorv {

// A reader class as the reader table names it: the name the details panel shows and how to make one.
struct TReaderClass {
    std::string_view Name;
    std::unique_ptr<TMetaData> (*Create)() = nullptr;

    template <class T> static constexpr TReaderClass Of() {
        return {T::kClassName, [] { return std::unique_ptr<TMetaData>(std::make_unique<T>()); }};
    }
};

// The tables are filled on first use and live until the process ends; every operation is safe to call from
// several threads.
class TMetaFileFactory {
public:
    // A new, empty reader for the extension (any letter case, with its dot) with its row's category; nullptr
    // when the extension has no row or its row no reader.
    static std::unique_ptr<TMetaData> CreateReader(std::string_view extension);
    // CreateReader with the extension of the file name (from the last "." of its last element; none for a name
    // whose only "." is its first character).
    static std::unique_ptr<TMetaData> CreateReaderForFile(std::string_view fileName);
    // CreateReaderForFile that also sets category to GetCategory of the file's extension, from the same lookup:
    // every file of a list asks for both.
    static std::unique_ptr<TMetaData> CreateReaderForFile(std::string_view fileName, std::uint8_t& category);
    // The row's category for the extension; kCategoryUnknown when it has none.
    static std::uint8_t GetCategory(std::string_view extension);
    // The description of the file's type: the desktop's name for it, else the table's own description for the
    // extension, else the extension in upper case with its dot. An extension without a row gets one (no reader,
    // category 0).
    static std::string GetFileTypeName(std::string_view fileName);
    // The desktop's type name for the file, from its name alone; empty when it has none.
    static std::string GetShellTypeName(std::string_view fileName);

    // Loads the reader from the file. Reading that stops on damaged or short data, or a file that cannot be
    // opened, is not an error of the item: the values read before stay and the answer is false. unreadable, when
    // given, gets the system's error number of a file that could not be opened or read, else 0, so that a run
    // whose names need the content can tell a file it may not read from one without metadata.
    static bool LoadReader(TMetaData& reader, const std::string& fileName, int* unreadable = nullptr);

    // Adds a row for the extension (lower case, with its dot); an extension that has a row keeps it. The table
    // is filled with this; tests add readers of their own with it.
    static void RegisterReader(std::string_view extension, TReaderClass readerClass, std::uint8_t category);
};

} // namespace qorv
