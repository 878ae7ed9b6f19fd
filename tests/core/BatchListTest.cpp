/*
 * Checks TBatchList, which owns TRenInfo items in adding order and sorts them into pair groups
 * keyed by folder and name without the last extension, ignoring letter case. The tests cover
 * refusing a path already listed, bulk adding, the order within a group whose first member is its
 * master, removing and deleting with the groups kept in step, indexing and swapping, and checking,
 * unchecking or deleting by wildcard mask or regular expression. Helpers build items of a chosen
 * kind and read back the paths of the list or of one group.
 */
#include "core/BatchList.h"

#include "platform/Regex.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qorv {
namespace {

enum class Kind { Other, Image, Video, Audio, Folder };

// The second constructor argument is false only for folders; the three flags set the kind that
// decides an item's place in its pair group.
std::unique_ptr<TRenInfo> MakeItemBatchList(const std::string& path, Kind kind = Kind::Other) {
    auto item = std::make_unique<TRenInfo>(path, kind != Kind::Folder);
    item->IsImage = kind == Kind::Image;
    item->IsVideo = kind == Kind::Video;
    item->IsAudio = kind == Kind::Audio;
    return item;
}

// Returns members in group order, which can differ from the list's own order.
std::vector<std::string> GroupPaths(const TBatchList& list, const std::string& key) {
    std::vector<std::string> paths;
    for (const TRenInfo* member : list.Groups().Find(key))
        paths.push_back(member->FullPath);
    return paths;
}

std::vector<std::string> ListPaths(const TBatchList& list) {
    std::vector<std::string> paths;
    for (const auto& item : list.Items())
        paths.push_back(item->FullPath);
    return paths;
}

TEST(BatchListTest, RefusesTheSamePathTwice) {
    TBatchList list;
    list.Add(MakeItemBatchList("/a/x.jpg"));
    auto again = MakeItemBatchList("/a/x.jpg");
    try {
        list.Add(std::move(again));
        FAIL() << "no exception";
    } catch (const EAlreadyInListException& error) {
        EXPECT_STREQ(error.what(), "File already in list");
    }
    ASSERT_NE(again, nullptr) << "the caller still owns the refused item";
    // A refused item is never linked to the list, so SiblingItems stays null.
    EXPECT_EQ(again->SiblingItems, nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(GroupPaths(list, "/a/x").size(), 1u);

    // Letter case makes another file on Linux, but the same pair group.
    list.Add(MakeItemBatchList("/A/X.JPG"));
    list.Add(MakeItemBatchList("/a/X.xmp"));
    EXPECT_EQ(list.Count(), 3);
    // All three share the key /a/x once case is ignored, and none is an image, video or audio
    // file, so the group keeps adding order.
    EXPECT_EQ(GroupPaths(list, "/a/x"), (std::vector<std::string>{"/a/x.jpg", "/A/X.JPG", "/a/X.xmp"}));
    EXPECT_EQ(list.Groups().Count(), 1u);
}

// Adding many at once must leave the list and its groups as adding them one by one does, stopping at a path
// already in the list.
TEST(BatchListTest, AddAllIsAddOneByOne) {
    // The sixth path repeats the first, so one-by-one adding stops after five items, and AddAll
    // must stop at the same place.
    const std::vector<std::pair<std::string, Kind>> paths = {
        {"/p/x.jpg", Kind::Image}, {"/p/x.mov", Kind::Video}, {"/p/X.xmp", Kind::Other}, {"/p/y.txt", Kind::Other},
        {"/q/x.jpg", Kind::Image}, {"/p/x.jpg", Kind::Image}, {"/p/z.txt", Kind::Other}};
    TBatchList one, all;
    TRenInfoList items;
    for (const auto& [path, kind] : paths)
        items.push_back(MakeItemBatchList(path, kind));
    for (const auto& [path, kind] : paths) {
        try {
            one.Add(MakeItemBatchList(path, kind));
        } catch (const EAlreadyInListException&) {
            break;
        }
    }
    EXPECT_THROW(all.AddAll(items), EAlreadyInListException);
    ASSERT_EQ(all.Count(), one.Count());
    for (int i = 0; i < one.Count(); ++i) {
        EXPECT_EQ(all.GetItem(i).FullPath, one.GetItem(i).FullPath);
        // Each added item's SiblingItems points at the list's own item vector, as Add sets it.
        EXPECT_EQ(all.GetItem(i).SiblingItems, &all.Items());
    }
    EXPECT_EQ(all.Groups().Count(), one.Groups().Count());
    EXPECT_EQ(GroupPaths(all, "/p/x"), GroupPaths(one, "/p/x"));
    // The refused item and the ones after it stay with the caller.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->FullPath, "/p/x.jpg");
    EXPECT_EQ(items[1]->FullPath, "/p/z.txt");
}

TEST(BatchListTest, AddedItemsKnowTheirList) {
    TBatchList list;
    // Add returns a reference to the stored item; the list owns it from then on.
    TRenInfo& item = list.Add(MakeItemBatchList("/a/one.txt"));
    EXPECT_EQ(item.SiblingItems, &list.Items());
    EXPECT_EQ(&list.GetItem(0), &item);
}

TEST(BatchListTest, PairGroupOrderAndMaster) {
    struct Case {
        std::string Name;
        std::vector<std::pair<std::string, Kind>> Added;
        std::vector<std::string> Expected; // group order; the first is the master
    };
    // Video ranks above audio, audio above image, and images above other files and folders; a
    // later image goes before an earlier one, while other files keep adding order.
    const Case cases[] = {
        {"sidecar, photo, movie",
         {{"/p/x.xmp", Kind::Other}, {"/p/x.jpg", Kind::Image}, {"/p/x.mov", Kind::Video}},
         {"/p/x.mov", "/p/x.jpg", "/p/x.xmp"}},
        {"a movie stays master", {{"/p/x.mov", Kind::Video}, {"/p/x.jpg", Kind::Image}}, {"/p/x.mov", "/p/x.jpg"}},
        {"the latest image wins", {{"/p/x.jpg", Kind::Image}, {"/p/x.png", Kind::Image}}, {"/p/x.png", "/p/x.jpg"}},
        {"video before audio", {{"/p/x.mp3", Kind::Audio}, {"/p/x.mov", Kind::Video}}, {"/p/x.mov", "/p/x.mp3"}},
        {"audio after video", {{"/p/x.mov", Kind::Video}, {"/p/x.wav", Kind::Audio}}, {"/p/x.mov", "/p/x.wav"}},
        {"audio before image", {{"/p/x.jpg", Kind::Image}, {"/p/x.mp3", Kind::Audio}}, {"/p/x.mp3", "/p/x.jpg"}},
        {"image after audio", {{"/p/x.mp3", Kind::Audio}, {"/p/x.jpg", Kind::Image}}, {"/p/x.mp3", "/p/x.jpg"}},
        {"others keep their order", {{"/p/x.txt", Kind::Other}, {"/p/x.xmp", Kind::Other}}, {"/p/x.txt", "/p/x.xmp"}},
        {"folder after file", {{"/p/x.txt", Kind::Other}, {"/p/x", Kind::Folder}}, {"/p/x.txt", "/p/x"}},
        {"image before folder", {{"/p/x", Kind::Folder}, {"/p/x.jpg", Kind::Image}}, {"/p/x.jpg", "/p/x"}},
        {"case ignored for pairs", {{"/p/X.JPG", Kind::Image}, {"/p/x.Mov", Kind::Video}}, {"/p/x.Mov", "/p/X.JPG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBatchList list;
        for (const auto& [path, kind] : c.Added)
            list.Add(MakeItemBatchList(path, kind));
        EXPECT_EQ(GroupPaths(list, "/p/x"), c.Expected);
        EXPECT_EQ(list.Groups().Count(), 1u);
        // The list itself keeps the order of adding.
        std::vector<std::string> added;
        for (const auto& entry : c.Added)
            added.push_back(entry.first);
        EXPECT_EQ(ListPaths(list), added);
    }
}

TEST(BatchListTest, GroupsAreKeyedByFolderAndName) {
    TBatchList list;
    list.Add(MakeItemBatchList("/p/x.jpg"));
    list.Add(MakeItemBatchList("/q/x.jpg"));
    // Only the last extension is dropped, so x.tar.gz keys as x.tar, and a leading dot starts no
    // extension, so .profile keeps its whole name.
    list.Add(MakeItemBatchList("/p/x.tar.gz"));
    list.Add(MakeItemBatchList("/p/.profile"));
    list.Add(MakeItemBatchList("/P/X.xmp"));
    std::vector<std::string> keys;
    // Keys are lower-cased first, so the check holds whatever letter case a stored key keeps.
    list.Groups().ForEach([&](std::string_view key, TPairGroup) { keys.push_back(AsciiLowerCase(key)); });
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"/p/.profile", "/p/x", "/p/x.tar", "/q/x"}));
    // Find ignores letter case, so /P/X finds the group of /p/x.jpg and /P/X.xmp.
    EXPECT_EQ(GroupPaths(list, "/P/X"), (std::vector<std::string>{"/p/x.jpg", "/P/X.xmp"}));
}

TEST(BatchListTest, RemoveHandsTheItemBackAndKeepsGroupsInStep) {
    TBatchList list;
    const TRenInfo& jpg = list.Add(MakeItemBatchList("/p/x.jpg", Kind::Image));
    const TRenInfo& mov = list.Add(MakeItemBatchList("/p/x.mov", Kind::Video));
    list.Add(MakeItemBatchList("/p/y.txt"));

    // Remove returns ownership of the very object passed in and unlinks it from the list.
    std::unique_ptr<TRenInfo> removed = list.Remove(mov);
    ASSERT_EQ(removed.get(), &mov);
    EXPECT_EQ(removed->SiblingItems, nullptr);
    EXPECT_EQ(GroupPaths(list, "/p/x"), (std::vector<std::string>{"/p/x.jpg"})) << "the next member is master";
    EXPECT_EQ(ListPaths(list), (std::vector<std::string>{"/p/x.jpg", "/p/y.txt"}));

    // Not in the list (any more): nothing happens.
    EXPECT_EQ(list.Remove(*removed), nullptr);
    // Removal goes by object identity, not by path: an item outside the list with a listed path is
    // not removed.
    const TRenInfo stranger("/p/x.jpg", true);
    EXPECT_EQ(list.Remove(stranger), nullptr);
    EXPECT_EQ(list.Count(), 2);

    // Delete frees the item instead of returning it, so jpg must not be used after this line.
    list.Delete(jpg);
    EXPECT_TRUE(list.Groups().Find("/p/x").empty()) << "an empty group goes";
    EXPECT_EQ(list.Groups().Count(), 1u);
    EXPECT_EQ(list.Count(), 1);

    // Its path is free again.
    list.Add(std::move(removed));
    // x.mov joined first and is a video, so it stays ahead of the later image.
    list.Add(MakeItemBatchList("/p/x.jpg"));
    EXPECT_EQ(GroupPaths(list, "/p/x"), (std::vector<std::string>{"/p/x.mov", "/p/x.jpg"}));

    // The group outlives the member it was first found by: freeing that member leaves the others grouped.
    list.Delete(list.GetItem(1));
    list.Add(MakeItemBatchList("/p/X.xmp"));
    EXPECT_EQ(GroupPaths(list, "/p/x"), (std::vector<std::string>{"/p/x.jpg", "/p/X.xmp"}));
    // x.jpg is still listed, so its path stays taken.
    EXPECT_THROW(list.Add(MakeItemBatchList("/p/x.jpg")), EAlreadyInListException);

    // Clear empties both items and groups, and the list stays usable.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Groups().Empty());
    list.Add(MakeItemBatchList("/p/y.txt"));
    EXPECT_EQ(list.Count(), 1);
}

TEST(BatchListTest, DeleteWhereKeepsTheRestInOrderAndGroupsInStep) {
    TBatchList list;
    for (const char* path : {"/p/a.jpg", "/p/a.mov", "/p/b.txt", "/p/c.txt", "/p/a.xmp"})
        list.Add(MakeItemBatchList(path, std::string(path).ends_with(".mov") ? Kind::Video : Kind::Other));
    std::vector<int> asked;
    // The predicate sees each item once with its position from before any deletion, 0 to 4, and
    // the call returns how many it deleted.
    const int deleted = list.DeleteWhere([&](int position, const TRenInfo& item) {
        asked.push_back(position);
        return item.Extension == ".mov" || item.Name == "c";
    });
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ListPaths(list), (std::vector<std::string>{"/p/a.jpg", "/p/b.txt", "/p/a.xmp"}));
    EXPECT_EQ(GroupPaths(list, "/p/a"), (std::vector<std::string>{"/p/a.jpg", "/p/a.xmp"}));
    EXPECT_TRUE(list.Groups().Find("/p/c").empty());
    // Their paths are free again.
    list.Add(MakeItemBatchList("/p/c.txt"));
    EXPECT_EQ(list.DeleteWhere([](int, const TRenInfo&) { return false; }), 0);
    EXPECT_EQ(list.Count(), 4);
}

// Groups live in an open table that closes the gap a removed group leaves: every group must stay findable,
// whatever the order of adding and removing.
TEST(BatchListTest, GroupsStayFindableThroughManyRemovals) {
    TBatchList list;
    constexpr int kNames = 300;
    for (int i = 0; i < kNames; ++i) {
        list.Add(MakeItemBatchList("/p/f" + std::to_string(i) + ".jpg", Kind::Image));
        // Every third name also gets an upper-case .xmp in the same group, so those groups live on
        // after their .jpg is deleted.
        if (i % 3 == 0) list.Add(MakeItemBatchList("/p/F" + std::to_string(i) + ".xmp"));
    }
    std::vector<int> order(kNames);
    for (int i = 0; i < kNames; ++i)
        order[static_cast<std::size_t>(i)] = (i * 7919) % kNames;
    std::vector<bool> removed(kNames, false);
    for (std::size_t step = 0; step < order.size(); step += 2) {
        const int name = order[step];
        const std::string path = "/p/f" + std::to_string(name) + ".jpg";
        // The loop breaks right after Delete, since deleting changes the vector being walked.
        for (const auto& item : list.Items())
            if (item->FullPath == path) {
                list.Delete(*item);
                break;
            }
        removed[static_cast<std::size_t>(name)] = true;
    }
    std::size_t groups = 0;
    for (int i = 0; i < kNames; ++i) {
        std::vector<std::string> expected;
        if (!removed[static_cast<std::size_t>(i)]) expected.push_back("/p/f" + std::to_string(i) + ".jpg");
        if (i % 3 == 0) expected.push_back("/p/F" + std::to_string(i) + ".xmp");
        EXPECT_EQ(GroupPaths(list, "/p/f" + std::to_string(i)), expected) << i;
        if (!expected.empty()) ++groups;
    }
    EXPECT_EQ(list.Groups().Count(), groups);
    // The .xmp of name 3 is never deleted, so its exact path is still taken.
    EXPECT_THROW(list.Add(MakeItemBatchList("/p/F3.xmp")), EAlreadyInListException);
}

TEST(BatchListTest, IndexCheckedCountAndExchange) {
    TBatchList list;
    for (const char* path : {"/a/0", "/a/1", "/a/2"})
        list.Add(MakeItemBatchList(path));
    // Items start checked, so unchecking one of three leaves two.
    list.GetItem(1).Checked = false;
    EXPECT_EQ(list.CheckedCount(), 2);
    try {
        list.GetItem(3);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (3)");
    }
    EXPECT_THROW(list.GetItem(-1), std::out_of_range);

    // Exchange ignores equal indices and any index outside 0 to Count() - 1, leaving the order as
    // it was.
    const std::pair<int, int> ignored[] = {{1, 1}, {-1, 0}, {0, 3}, {3, 0}};
    for (const auto& [i, j] : ignored) {
        list.Exchange(i, j);
        EXPECT_EQ(ListPaths(list), (std::vector<std::string>{"/a/0", "/a/1", "/a/2"})) << i << ", " << j;
    }
    list.Exchange(0, 2);
    EXPECT_EQ(ListPaths(list), (std::vector<std::string>{"/a/2", "/a/1", "/a/0"}));
}

class BatchListMarkTest : public testing::Test {
protected:
    // Four items in fixed order, a folder among them, give the Before and After rows one flag per
    // item.
    void SetUp() override {
        for (const auto& [path, kind] : std::vector<std::pair<std::string, Kind>>{{"/d/photo.jpg", Kind::Image},
                                                                                  {"/d/README", Kind::Other},
                                                                                  {"/d/notes.txt", Kind::Other},
                                                                                  {"/d/jpgs", Kind::Folder}})
            list_.Add(MakeItemBatchList(path, kind));
    }

    // checked must hold at least Count() flags.
    void SetChecked(const std::vector<bool>& checked) {
        for (int i = 0; i < list_.Count(); ++i)
            list_.GetItem(i).Checked = checked[static_cast<std::size_t>(i)];
    }

    std::vector<bool> Checked() const {
        std::vector<bool> checked;
        for (const auto& item : list_.Items())
            checked.push_back(item->Checked);
        return checked;
    }

    TBatchList list_;
};

TEST_F(BatchListMarkTest, MarksByMaskAndExpression) {
    struct Case {
        std::string Name;
        bool Unmark, Invert;
        std::string Mask;
        bool Regex;
        std::vector<bool> Before, After; // photo.jpg, README, notes.txt, folder jpgs
    };
    // A mask without * is found anywhere in any letter case; a mask with * must match the whole
    // name, and a name without a dot still matches *.*. Expressions are searched anywhere and keep
    // letter case.
    const Case cases[] = {
        {"mark: a mask without * is searched anywhere",
         false,
         false,
         "JPG",
         false,
         {false, false, false, false},
         {true, false, false, true}},
        {"mark: a name without a dot matches *.*",
         false,
         false,
         "*.*",
         false,
         {false, false, false, false},
         {true, true, true, true}},
        {"mark: checked items are left alone",
         false,
         false,
         "jpg",
         false,
         {false, true, false, false},
         {true, true, false, true}},
        {"mark: bracket sets", false, false, "[np]*", false, {false, false, false, false}, {true, false, true, false}},
        {"mark: negated set",
         false,
         false,
         "[!pj]*.txt",
         false,
         {false, false, false, false},
         {false, false, true, false}},
        {"unmark: matches unchecked, all others checked",
         true,
         false,
         "jpg",
         false,
         {false, false, true, true},
         {false, true, true, false}},
        {"mark not matching", false, true, "jpg", false, {true, false, false, false}, {true, true, true, false}},
        {"mark by expression, searched anywhere",
         false,
         false,
         "EAD",
         true,
         {false, false, false, false},
         {false, true, false, false}},
        {"expressions keep letter case",
         false,
         false,
         "ead",
         true,
         {false, false, false, false},
         {false, false, false, false}},
        {"unmark by expression",
         true,
         false,
         R"(\.(jpg|txt)$)",
         true,
         {true, true, true, true},
         {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetChecked(c.Before);
        // Mark checks matches and leaves the rest; unmark unchecks matches and checks all others;
        // with Invert, mark checks non-matches and leaves matches as they were.
        list_.MarkByMask(c.Unmark, c.Invert, c.Mask, c.Regex);
        EXPECT_EQ(Checked(), c.After);
    }
}

TEST_F(BatchListMarkTest, BadExpressionChangesNothing) {
    SetChecked({false, true, false, true});
    // The throw comes before any flag changes, so every item keeps its earlier state.
    EXPECT_THROW(list_.MarkByMask(true, false, "(unclosed", true), ERegExprError);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false, true}));
}

TEST_F(BatchListMarkTest, DeletesByMaskAndExpression) {
    // archive.TXT.gz gives a name whose upper-case TXT is not the last extension.
    list_.Add(MakeItemBatchList("/d/archive.TXT.gz", Kind::Other));
    struct Case {
        std::string Mask;
        bool Regex;
        std::vector<std::string> Left;
    };
    const std::vector<Case> cases = {
        {"OTE", false, {"photo.jpg", "README", "jpgs", "archive.TXT.gz"}},   // plain text, any letter case
        {"*.txt", false, {"photo.jpg", "README", "jpgs", "archive.TXT.gz"}}, // not when another extension follows
        {"*.*", false, {}},                                                  // names without extension too
        {"^[n-p]", true, {"README", "jpgs", "archive.TXT.gz"}},              // expressions keep letter case
        {"*.png", false, {"photo.jpg", "README", "notes.txt", "jpgs", "archive.TXT.gz"}},
    };
    for (const Case& c : cases) {
        TBatchList list;
        // Each case starts from a fresh copy of the fixture's paths, with IsFile picking the kind
        // back out.
        for (const auto& item : list_.Items())
            list.Add(MakeItemBatchList(item->FullPath, item->IsFile ? Kind::Other : Kind::Folder));
        // Masks match the file name, not the full path: ^[n-p] removes notes.txt although every
        // path starts with a slash.
        list.DeleteByMask(c.Mask, c.Regex);
        std::vector<std::string> left;
        // substr(3) drops the /d/ folder, so the rows list bare names.
        for (const auto& item : list.Items())
            left.push_back(item->FullPath.substr(3));
        EXPECT_EQ(left, c.Left) << c.Mask;
    }
    // A bad expression throws before anything is deleted, so all five items remain.
    EXPECT_THROW(list_.DeleteByMask("(unclosed", true), ERegExprError);
    EXPECT_EQ(list_.Count(), 5);
}

} // namespace
} // namespace qorv
