/*
 * Tests how the method factory turns a stored name into a new method object. Three test kinds are
 * registered with ids, legacy class names and display names that overlap. The first test uses them
 * to show that CreateMethod tries the id first, then each legacy class name, then the display
 * name, and that every step matches exactly, letter case and blanks included. Further tests check
 * that each listed built-in kind answers to all three of its names and that a fresh method starts
 * active with an inactive condition. They also check that position methods act the same after a
 * JSON round trip, and that FindById and Register refuse what they must.
 */
#include "methods/MethodFactory.h"

#include "methods/Add.h"
#include "methods/List.h"
#include "methods/ListReplace.h"
#include "methods/Move.h"
#include "methods/NewCase.h"
#include "methods/NewName.h"
#include "methods/Remove.h"
#include "methods/RemovePattern.h"
#include "methods/Renumber.h"
#include "methods/Replace.h"
#include "methods/Swap.h"
#include "methods/Timestamp.h"
#include "methods/Trim.h"
#include "support/MethodItems.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

// Two test kinds whose names overlap, so the order of the lookups shows: alpha's id is beta's display name, and
// beta's legacy class name is alpha's display name.
class AlphaMethod : public TBatchMethod {
public:
    std::string GetDisplayName() const override { return "Alpha Test"; }
    // The id the expectations compare against: a lookup's winner shows in GetMethodName, so each
    // kind must report a different id.
    std::string GetMethodName() const override { return "testkind_alpha"; }
    void LoadFromStrings(const TNameValueList&) override {}
    void SaveToStrings(TNameValueList&) const override {}

protected:
    // ApplyItem does nothing, so these test kinds can be created, saved and loaded but never
    // change a name.
    void ApplyItem(TRenInfo&, int, TRunContext&) override {}
};

// BetaMethod inherits Alpha's empty loading, saving and applying and only swaps the names, so its
// display name equals Alpha's id.
class BetaMethod : public AlphaMethod {
public:
    std::string GetDisplayName() const override { return "testkind_alpha"; }
    std::string GetMethodName() const override { return "testkind_beta"; }
};

// Alpha registers two legacy class names so the first test can show that each of them, not only
// the first, leads to the kind. The fourth text is the display name that FindById's kind reports.
const TBatchMethodRegistration alphaRegistration{{"testkind_alpha",
                                                  {"TRenMethod_TestAlpha", "TRenMethod_TestAlphaOld"},
                                                  "test.methodname_alpha",
                                                  "Alpha Test",
                                                  &CreateBatchMethod<AlphaMethod>}};
// Beta's creator builds a BetaMethod, so a lookup answering "testkind_beta" proves that Beta's
// entry, and which of its names, matched.
const TBatchMethodRegistration betaRegistration{
    {"testkind_beta", {"Alpha Test"}, "test.methodname_beta", "testkind_alpha", &CreateBatchMethod<BetaMethod>}};

// A kind known by its display name only: no legacy class names.
class GammaMethod : public AlphaMethod {
public:
    std::string GetDisplayName() const override { return "Gamma Test"; }
    std::string GetMethodName() const override { return "testkind_gamma"; }
};

// With an empty legacy list and an id unlike its display name, "Gamma Test" can only be found by
// the display-name step.
const TBatchMethodRegistration gammaRegistration{
    {"testkind_gamma", {}, "test.methodname_gamma", "Gamma Test", &CreateBatchMethod<GammaMethod>}};

TEST(MethodFactory, CreatesByIdThenLegacyClassNameThenDisplayNameExactly) {
    // Each pair is a name to look up and the id of the kind expected back; an empty id means
    // CreateMethod must return null. For example, "Alpha Test" is Alpha's display name and Beta's
    // legacy class name, and the expected "testkind_beta" shows that the legacy step runs before
    // the display-name step.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"testkind_alpha", "testkind_alpha"},          // an id wins over a display name
        {"testkind_beta", "testkind_beta"},            //
        {"TRenMethod_TestAlpha", "testkind_alpha"},    // every legacy class name of a kind
        {"TRenMethod_TestAlphaOld", "testkind_alpha"}, //
        {"Alpha Test", "testkind_beta"},               // a legacy class name wins over a display name
        {"TESTKIND_ALPHA", ""},                        // letter case counts
        {"trenmethod_testalpha", ""},                  //
        {"alpha test", ""},                            //
        {"testkind_alpha ", ""},                       //
        {"", ""},                                      //
    };
    for (const auto& [name, expectedId] : cases) {
        const auto method = TBatchMethodFactory::CreateMethod(name);
        if (expectedId.empty()) {
            EXPECT_EQ(method, nullptr) << name;
        } else {
            // ASSERT ends this test on a null result before the dereference below.
            ASSERT_NE(method, nullptr) << name;
            EXPECT_EQ(method->GetMethodName(), expectedId) << name;
        }
    }
}

// Wraps a dynamic_cast in a plain function pointer so each row of the kind table can carry its
// class check in one field; a null method gives false.
template <class TMethod> bool IsOfClass(const TBatchMethod* method) {
    return dynamic_cast<const TMethod*>(method) != nullptr;
}

// Each method of the program answers to its id, its legacy class name and its display name, and to nothing
// that merely resembles them.
TEST(MethodFactory, EveryMethodAnswersToItsIdLegacyClassAndDisplayName) {
    // One row per built-in kind: the three names it must answer to and the C++ class the created
    // object must have.
    struct KindCase {
        std::string Id, LegacyClass, DisplayName;
        bool (*IsKind)(const TBatchMethod*);
    };
    const KindCase kinds[] = {
        {"add", "TRenMethod_Add", "Add", &IsOfClass<TBatchMethodAdd>},
        {"list", "TRenMethod_List", "List", &IsOfClass<TBatchMethodList>},
        {"listreplace", "TRenMethod_ListReplace", "List replace", &IsOfClass<TBatchMethodListReplace>},
        {"move", "TRenMethod_Move", "Move", &IsOfClass<TBatchMethodMove>},
        {"newcase", "TRenMethod_NewCase", "New Case", &IsOfClass<TBatchMethodNewCase>},
        {"newname", "TRenMethod_NewName", "New Name", &IsOfClass<TBatchMethodNewName>},
        {"remove", "TRenMethod_Remove", "Remove", &IsOfClass<TBatchMethodRemove>},
        {"removepattern", "TRenMethod_RemovePattern", "Remove pattern", &IsOfClass<TBatchMethodRemovePattern>},
        {"renumber", "TRenMethod_Renumber", "Renumber", &IsOfClass<TBatchMethodRenumber>},
        {"replace", "TRenMethod_Replace", "Replace", &IsOfClass<TBatchMethodReplace>},
        {"swap", "TRenMethod_Swap", "Swap", &IsOfClass<TBatchMethodSwap>},
        {"timestamp", "TRenMethod_Timestamp", "Timestamp", &IsOfClass<TBatchMethodTimestamp>},
        {"trim", "TRenMethod_Trim", "Trim", &IsOfClass<TBatchMethodTrim>},
    };
    for (const KindCase& kind : kinds) {
        // Every one of the three names must yield the same class, the same id and the same display
        // name, so the three lookup steps agree on each kind.
        for (const std::string& name : {kind.Id, kind.LegacyClass, kind.DisplayName}) {
            SCOPED_TRACE(name);
            const std::unique_ptr<TBatchMethod> method = TBatchMethodFactory::CreateMethod(name);
            // IsKind returns false for a null pointer, so a failed lookup stops here before method
            // is dereferenced.
            ASSERT_TRUE(kind.IsKind(method.get()));
            EXPECT_EQ(method->GetMethodName(), kind.Id);
            EXPECT_EQ(method->GetDisplayName(), kind.DisplayName);
        }
    }
    // "NewName" differs from the display name "New Name" only by a blank, and "REMOVE" from the id
    // only by letter case; both must give null.
    for (const char* resembling : {"NewName", "REMOVE"})
        EXPECT_EQ(TBatchMethodFactory::CreateMethod(resembling), nullptr) << resembling;
}

TEST(MethodFactory, CreatesByDisplayNameWhenNothingElseAnswers) {
    // Gamma has no legacy class names and its id differs from its display name, so this lookup can
    // only succeed through the display-name step.
    const auto method = TBatchMethodFactory::CreateMethod("Gamma Test");
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->GetMethodName(), "testkind_gamma");
}

TEST(MethodFactory, NewMethodsCarryTheConstructorSettings) {
    const auto method = TBatchMethodFactory::CreateMethod("testkind_alpha");
    ASSERT_NE(method, nullptr);
    EXPECT_TRUE(method->Active);
    EXPECT_FALSE(method->Condition->Active());
    // The expected text fixes both the key order, methodname before active, and the absence of
    // description and condition keys for a fresh method.
    EXPECT_EQ(method->SaveToJSON().dump(), R"({"methodname":"testkind_alpha","active":true})");
}

// Positions read back as "1" when a list leaves them empty, so a new method must hold "1" too: else it runs as
// nothing while the list saved from it runs on the first character.
TEST(MethodFactory, NewPositionMethodsRunAsTheListSavedFromThem) {
    // Remove, Move and Add are the kinds whose settings hold character positions.
    for (const char* id : {"remove", "move", "add"}) {
        SCOPED_TRACE(id);
        const std::unique_ptr<TBatchMethod> created = TBatchMethodFactory::CreateMethod(id);
        // Move needs a target after the first character, Add a text to put in, to change a name at all.
        if (auto* move = dynamic_cast<TBatchMethodMove*>(created.get())) move->MoveTo = "3";
        if (auto* add = dynamic_cast<TBatchMethodAdd*>(created.get())) add->AddText = "X";
        const Json saved = created->SaveToJSON();
        const std::unique_ptr<TBatchMethod> loaded = TBatchMethodFactory::CreateMethod(id);
        loaded->LoadFromJSON(saved);
        // Reloading the saved JSON into a second fresh method must save the same JSON, so the
        // round trip neither loses nor alters a setting.
        EXPECT_EQ(loaded->SaveToJSON(), saved);

        // Each method runs on its own fresh one-item list; the first check rules out a method that
        // changes nothing, the second a difference between the created and the reloaded method.
        test::Items fresh({"photo_01.txt"});
        created->Apply(fresh.Refs, true, fresh.Context);
        test::Items reloaded({"photo_01.txt"});
        loaded->Apply(reloaded.Refs, true, reloaded.Context);
        EXPECT_NE(fresh[0].NewName, "photo_01.txt");
        EXPECT_EQ(fresh[0].NewName, reloaded[0].NewName);
    }
}

TEST(MethodFactory, FindById) {
    const TBatchMethodKind* kind = TBatchMethodFactory::FindById("testkind_alpha");
    ASSERT_NE(kind, nullptr);
    // LegacyClassNames keeps the registration's order.
    EXPECT_EQ(kind->LegacyClassNames, (std::vector<std::string>{"TRenMethod_TestAlpha", "TRenMethod_TestAlphaOld"}));
    EXPECT_EQ(kind->DisplayName(), "Alpha Test");
    // FindById matches ids only: unlike CreateMethod, it finds nothing by a display name or a
    // legacy class name.
    EXPECT_EQ(TBatchMethodFactory::FindById("Alpha Test"), nullptr);
    EXPECT_EQ(TBatchMethodFactory::FindById("TRenMethod_TestAlpha"), nullptr);
}

TEST(MethodFactory, RegisteringTwiceOrIncompleteKindsIsRefused) {
    // Register throws std::logic_error for an id already taken, an empty id and a null creator.
    EXPECT_THROW(TBatchMethodFactory::Register({"testkind_alpha", {}, "k", "Other", &CreateBatchMethod<BetaMethod>}),
                 std::logic_error);
    EXPECT_THROW(TBatchMethodFactory::Register({"", {}, "k", "Nameless", &CreateBatchMethod<BetaMethod>}),
                 std::logic_error);
    EXPECT_THROW(TBatchMethodFactory::Register({"testkind_nocreator", {}, "k", "No creator", nullptr}),
                 std::logic_error);
    // The refused kind without a creator must leave no entry under its id.
    EXPECT_EQ(TBatchMethodFactory::FindById("testkind_nocreator"), nullptr);
    // The refused registration changed nothing.
    ASSERT_NE(TBatchMethodFactory::CreateMethod("Alpha Test"), nullptr);
    // "Other" was only the refused duplicate's display name, so a null here shows none of that
    // registration was stored.
    EXPECT_EQ(TBatchMethodFactory::CreateMethod("Other"), nullptr);
}

} // namespace
} // namespace qorv
