// A file whose new name is nothing but an extension has lost its name, unless the user typed that name.
#include "methods/BatchRunner.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/NewName.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

TEST(ExtensionAloneNameTest, IsNoNameFromTheMethodsButTakenAsTypedFromTheUser) {
    struct TCase {
        const char* File;
        const char* Mask; // of a New Name method on the name and its extension
        const char* NameOverride;
        std::int32_t Status;
    };
    const std::vector<TCase> cases = {
        {"photo.jpg", "<Nmae>.jpg", "", kStatusNoName},
        {"htaccess.txt", ".htaccess", "", kStatusNoName},
        {"htaccess.txt", "", ".htaccess", kStatusNameOverride},
        {"htaccess", ".htaccess", "", kStatusOk},
        {"photo.jpg", ".photo.jpg", "", kStatusOk},
    };
    Config().SetDefaults();
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.File) + " " + test.Mask + test.NameOverride);
        test::TempDir folder;
        TBatchList list;
        TBatchRunner runner;
        TBatchMethodNewName method;
        method.Mask = test.Mask;
        method.ApplyTo = TApplyTo::NameAndExtension;
        TRenInfo& item = list.Add(std::make_unique<TRenInfo>(folder.WriteFile(test.File), true));
        item.LoadInfo(runner.Context());
        if (*test.NameOverride) item.EditDetails().NameOverride = test.NameOverride;
        runner.Items = &list;
        runner.Methods = {&method};
        runner.Run(true);
        EXPECT_EQ(item.Status, test.Status) << item.NewName;
    }
}

} // namespace
} // namespace qorv
