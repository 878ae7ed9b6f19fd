/*
 * Holds the registry of method kinds and answers lookups over it: Register checks a kind and
 * appends it, while FindById and CreateMethod scan the list with one of three name tests, taking
 * the first kind in registration order that answers.
 */
#include "methods/MethodFactory.h"

#include "core/Lang.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qorv {

namespace {

// Built on first use, so registrations from any source file's static initialisation find it ready. Kinds are
// held by pointer and never removed, so the pointers FindById hands out stay valid.
std::vector<std::unique_ptr<TBatchMethodKind>>& Kinds() {
    static std::vector<std::unique_ptr<TBatchMethodKind>> kinds;
    return kinds;
}

const TBatchMethodKind* FindKind(std::string_view name, bool (*answers)(const TBatchMethodKind&, std::string_view)) {
    for (const auto& kind : Kinds())
        if (answers(*kind, name)) return kind.get();
    return nullptr;
}

bool HasId(const TBatchMethodKind& kind, std::string_view name) {
    return kind.Id == name;
}

bool HasLegacyClassName(const TBatchMethodKind& kind, std::string_view name) {
    return std::find(kind.LegacyClassNames.begin(), kind.LegacyClassNames.end(), name) != kind.LegacyClassNames.end();
}

bool HasDisplayName(const TBatchMethodKind& kind, std::string_view name) {
    return kind.DisplayName() == name;
}

} // namespace

std::string TBatchMethodKind::DisplayName() const {
    return TranslateText(DisplayNameKey, DisplayNameEnglish);
}

void TBatchMethodFactory::Register(TBatchMethodKind kind) {
    // All three checks run before the push, so a rejected kind leaves the registry unchanged; only
    // ids are checked for duplicates, so two kinds may share a legacy or display name, and the one
    // registered first then wins.
    if (kind.Id.empty()) throw std::logic_error("Method kind without an id");
    if (!kind.Create) throw std::logic_error("Method kind without a creator: " + kind.Id);
    if (FindById(kind.Id)) throw std::logic_error("Method kind registered twice: " + kind.Id);
    Kinds().push_back(std::make_unique<TBatchMethodKind>(std::move(kind)));
}

const TBatchMethodKind* TBatchMethodFactory::FindById(std::string_view id) {
    return FindKind(id, HasId);
}

std::unique_ptr<TBatchMethod> TBatchMethodFactory::CreateMethod(std::string_view name) {
    const TBatchMethodKind* kind = FindKind(name, HasId);
    if (!kind) kind = FindKind(name, HasLegacyClassName);
    // Display names are translated on each test, so a name stored in one language matches at this
    // step only while that language is current.
    if (!kind) kind = FindKind(name, HasDisplayName);
    return kind ? kind->Create() : nullptr;
}

TBatchMethodRegistration::TBatchMethodRegistration(TBatchMethodKind kind) {
    TBatchMethodFactory::Register(std::move(kind));
}

} // namespace qorv
