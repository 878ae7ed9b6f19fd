// Items as the runner hands them to a method: files under /data (a name ending in "/" is a folder), or at full
// paths of the test's choosing, new name equal to the old one, status OK.
#pragma once

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchMethod.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qorv::test {

// A file or folder under /data as a method sees it.
inline std::unique_ptr<TRenInfo> MakeItem(const std::string& name, bool isFile = true) {
    auto item = std::make_unique<TRenInfo>("/data/" + name, isFile);
    item->NewName = name;
    item->SetStatus(kStatusOk);
    return item;
}

// An item at a full path, with its new folder set as the runner sets it.
inline std::unique_ptr<TRenInfo> MakeItemAt(const std::string& path, bool isFile = true) {
    auto item = std::make_unique<TRenInfo>(path, isFile);
    item->NewFolder = item->Folder;
    item->NewName = item->IsFile ? item->Name + item->Extension : item->Name;
    item->SetStatus(kStatusOk);
    return item;
}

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
    TRenInfo& Add(const std::string& name, bool isFile) { return Take(MakeItem(name, isFile)); }
    TRenInfo& AddPath(const std::string& path, bool isFile = true) { return Take(MakeItemAt(path, isFile)); }
    TRenInfo& Take(std::unique_ptr<TRenInfo> item) {
        Refs.push_back(item.get());
        Owned.push_back(std::move(item));
        return *Owned.back();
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
