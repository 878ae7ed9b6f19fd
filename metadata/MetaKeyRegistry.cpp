#include "metadata/MetaKeyRegistry.h"

#include "platform/Unicode.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace qorv {

namespace {

struct TLowerKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

class TRegistry {
public:
    void Register(std::string_view lowerKey, std::string_view name, std::uint8_t category) {
        const std::lock_guard lock(mutex_);
        const auto found = keys_.find(lowerKey);
        if (found != keys_.end()) {
            found->second.Categories = static_cast<std::uint8_t>(found->second.Categories | category);
            return;
        }
        keys_.emplace(std::string(lowerKey), TMetaKey{std::string(name), category});
    }

    std::optional<TMetaKey> Find(std::string_view lowerKey) const {
        const std::lock_guard lock(mutex_);
        const auto found = keys_.find(lowerKey);
        if (found == keys_.end()) return std::nullopt;
        return found->second;
    }

    std::vector<std::string> Names(bool (*accept)(std::uint8_t, int), int bit) const {
        std::vector<std::string> names;
        {
            const std::lock_guard lock(mutex_);
            for (const auto& [key, entry] : keys_)
                if (accept(entry.Categories, bit)) names.push_back(entry.DisplayName);
        }
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
        return names;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, TMetaKey, TLowerKeyHash, std::equal_to<>> keys_;
};

// Made on first use and never freed: readers may register keys until the very end of the process.
TRegistry& Registry() {
    static TRegistry* registry = new TRegistry;
    return *registry;
}

} // namespace

void RegisterMetaKey(std::string_view lowerKey, std::string_view name, std::uint8_t category) {
    // Each thread remembers what it registered, so that items read on several threads at once meet at the lock
    // only for keys and categories new to them: a photo library repeats the same few hundred keys.
    thread_local std::unordered_map<std::string, std::uint8_t, TLowerKeyHash, std::equal_to<>> registered;
    const auto known = registered.find(lowerKey);
    if (known != registered.end() && (known->second & category) == category) return;
    Registry().Register(lowerKey, name, category);
    if (known != registered.end())
        known->second = static_cast<std::uint8_t>(known->second | category);
    else
        registered.emplace(std::string(lowerKey), category);
}

std::optional<TMetaKey> FindMetaKey(std::string_view lowerKey) {
    return Registry().Find(lowerKey);
}

std::vector<std::string> MetaKeyNames(bool (*accept)(std::uint8_t, int), int bit) {
    return Registry().Names(accept, bit);
}

} // namespace qorv
