// The method factory: turns a stored method name into a new method object. Each method kind registers itself
// from its own source file with a TBatchMethodRegistration object, so adding a kind touches no central table.
// A stored name is compared exactly (letter case counts) with every id, then every legacy class name, then every
// display name in the current language.
#pragma once

#include "methods/BatchMethod.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// Makes a new method of one kind with its constructor's settings.
using TBatchMethodCreator = std::unique_ptr<TBatchMethod> (*)();

template <class Method> std::unique_ptr<TBatchMethod> CreateBatchMethod() {
    return std::make_unique<Method>();
}

// One method kind as the factory knows it.
struct TBatchMethodKind {
    std::string Id;                            // "newname"
    std::vector<std::string> LegacyClassNames; // names old method lists stored ("TRenMethod_NewName")
    std::string DisplayNameKey;                // the translatable text ("lang.methodname_newname")
    std::string DisplayNameEnglish;            // its English default ("New Name")
    TBatchMethodCreator Create = nullptr;

    // The display name in the current language.
    std::string DisplayName() const;
};

// Class-level operations only: the kinds are process state, filled while the program starts.
class TBatchMethodFactory {
public:
    TBatchMethodFactory() = delete;

    // Adds a kind. An empty id, a missing creator or an id that is already registered raises
    // std::logic_error and leaves the registry as it was.
    static void Register(TBatchMethodKind kind);
    // A new method for a stored name, or null when no kind answers to it.
    static std::unique_ptr<TBatchMethod> CreateMethod(std::string_view name);
    // The kind of an id (compared exactly), or null.
    static const TBatchMethodKind* FindById(std::string_view id);
};

// Define one at namespace scope in a method kind's source file to register the kind before main runs:
//   const TBatchMethodRegistration registration{{"newname", {"TRenMethod_NewName"}, "lang.methodname_newname",
//                                                "New Name", &CreateBatchMethod<TBatchMethodNewName>}};
// The engine is a static library, so the program must link it whole for these objects to be kept.
class TBatchMethodRegistration {
public:
    explicit TBatchMethodRegistration(TBatchMethodKind kind);
};

} // namespace qorv
