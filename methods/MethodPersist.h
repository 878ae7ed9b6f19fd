// Method-list files (".qorv"): a batch of methods in order with the batch mode, the output folder, the
// pair-renaming switch and the name-collision rule. Lists are written as JSON ("type" "preset"); the older INI
// form of earlier versions is still read, told apart from JSON by the file's first bytes.
#pragma once

#include "core/FileOperations.h"
#include "methods/BatchMethod.h"
#include "methods/NameCollision.h"

#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv {

// A method list that cannot be opened, read or understood. The message names the file; when the cause was an
// exception of its own (a method's or the batch mode's word error, for example), it is nested in this one and
// its text ends the message.
class EMethodListFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Class-level operations only.
class TBatchMethodPersist {
public:
    using TMethods = std::vector<std::unique_ptr<TBatchMethod>>;

    TBatchMethodPersist() = delete;

    // Larger files are refused unread: even a List method of a hundred thousand names stays far below it.
    static constexpr std::size_t MaxFileSize = 64 * 1024 * 1024;

    // Reads a file of either form. The file's methods are appended to `methods` (which is not emptied first);
    // `collisionRule` receives a new rule; `batchMode`, `outputFolder` and `pairRename` keep their values
    // where the file does not set them. Methods with unknown or missing names are skipped, and for each one a
    // warning that names the kind, the method's position and the file is appended to `warnings` (when given);
    // a method field of the wrong JSON type is read as its default, with a warning that names it as well.
    // Any failure raises EMethodListFileError and leaves all arguments exactly as they were.
    static void LoadFromFile(const std::string& fileName, TMethods& methods,
                             std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                             std::string& outputFolder, bool& pairRename, std::vector<std::string>* warnings = nullptr);
    // Writes the JSON form, replacing the file atomically. A null rule is stored as fail. Raises
    // EDataFileError (naming the file) when it cannot be written, and EBatchModeError for a mode beyond 0 to 2.
    static void SaveToFile(const std::string& fileName, const TMethods& methods,
                           const TNameCollisionRule* collisionRule, TBatchMode batchMode,
                           const std::string& outputFolder, bool pairRename);
    // The keys of `given` whose value is of another JSON type than `written` holds for that key, each with the two
    // kinds ("a string, not a Boolean"); every number counts as one kind, but where `written` holds a whole number,
    // a fraction or a number beyond 32 bits is named too ("1.5, not a whole number from ..."). Objects of the right
    // type are looked into, their keys named from the top ("condition.active", "a.b.c"). Keys `written` lacks are
    // not looked at.
    using TWrongTypes = std::vector<std::pair<std::string, std::string>>;
    static TWrongTypes WrongJsonTypes(const nlohmann::ordered_json& given, const nlohmann::ordered_json& written);
    // A new method for a stored name (an id, a legacy class name or a display name in the current language,
    // compared exactly in that order), or null.
    static std::unique_ptr<TBatchMethod> CreateMethod(std::string_view name);

    // The two readers behind LoadFromFile, with its contract. `fileName` names the source in messages.
    static void LoadFromJsonStream(std::istream& stream, const std::string& fileName, TMethods& methods,
                                   std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                                   std::string& outputFolder, bool& pairRename,
                                   std::vector<std::string>* warnings = nullptr);
    static void LoadFromIniFile(const std::string& fileName, TMethods& methods,
                                std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                                std::string& outputFolder, bool& pairRename,
                                std::vector<std::string>* warnings = nullptr);
};

} // namespace qorv
