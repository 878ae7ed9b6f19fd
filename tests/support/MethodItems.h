// Items as the runner hands them to a method: files under /data (a name ending in "/" is a folder), or at full
// paths of the test's choosing, new name equal to the old one, status 100.
#pragma once

#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchMethod.h"

#include <memory>
#include <string>
#include <vector>

namespace qorv::test {

struct Items {
    std::vector<std::unique_ptr<TRenInfo>> Owned;
    TRenInfoRefs Refs;
    // The run the items are applied in: counters, random values and the run's date of the methods applied.
    TRunContext Context;

    Items() = default;
    explicit Items(const std::vector<std::string>& names, bool areFiles = true) {
        for (std::string name : names) {
            const bool isFolder = !name.empty() && name.back() == '/';
            if (isFolder) name.pop_back();
            Add(name, areFiles && !isFolder);
        }
    }
    TRenInfo& Add(const std::string& name, bool isFile) {
        Owned.push_back(std::make_unique<TRenInfo>("/data/" + name, isFile));
        Owned.back()->NewName = name;
        Owned.back()->SetStatus(100);
        Refs.push_back(Owned.back().get());
        return *Owned.back();
    }
    // An item at a full path, with its new folder set as the runner sets it.
    TRenInfo& AddPath(const std::string& path, bool isFile = true) {
        Owned.push_back(std::make_unique<TRenInfo>(path, isFile));
        TRenInfo& item = *Owned.back();
        item.NewFolder = item.Folder;
        item.NewName = item.IsFile ? item.Name + item.Extension : item.Name;
        item.SetStatus(100);
        Refs.push_back(&item);
        return item;
    }
    TRenInfo& operator[](std::size_t index) { return *Owned[index]; }
    std::vector<std::string> NewNames() const {
        std::vector<std::string> names;
        for (const auto& item : Owned)
            names.push_back(item->NewName);
        return names;
    }
};

// A method applied to items outside any run, in a run context of its own.
inline void ApplyAlone(TBatchMethod& method, const TRenInfoRefs& items, bool testOnly) {
    TRunContext context;
    method.Apply(items, testOnly, context);
}

} // namespace qorv::test
