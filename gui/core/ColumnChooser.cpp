/*
 * Keeps the column chooser's state as two lists of owned columns. Entries move between the lists
 * and within the shown list by index. The constructor fills the offered list and moves the edited
 * columns over. Result copies the shown list out, so the model stays usable afterwards.
 */
#include "gui/core/ColumnChooser.h"

#include <algorithm>

namespace qorv {

TColumnChooserModel::TColumnChooserModel(const TColumnList& edited, bool fileMode,
                                         const std::vector<std::string>& metadataKeys) {
    // Copies are taken so that the model owns every entry it moves.
    for (const auto& column : TColumnList::CreateAvailable(!fileMode))
        available_.push_back(TColumn::CreateCopy(*column));
    if (fileMode)
        for (const std::string& key : metadataKeys)
            available_.push_back(std::make_unique<TColumn>(kColumnCustom, key));
    // A found column leaves the offered list, so it is not offered twice. A column that is not
    // offered in this mode, or a duplicate whose first copy already moved, is copied in instead.
    for (const auto& column : edited) {
        const int found = FindEntry(available_, column->ColumnType(), column->Field());
        if (found < 0) {
            selected_.push_back(TColumn::CreateCopy(*column));
            continue;
        }
        available_[static_cast<std::size_t>(found)]->SetWidth(column->Width());
        selected_.push_back(std::move(available_[static_cast<std::size_t>(found)]));
        available_.erase(available_.begin() + found);
    }
}

int TColumnChooserModel::FindEntry(const TEntries& list, std::uint8_t type, const std::string& field) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->ColumnType() == type && (type != kColumnCustom || list[i]->Field() == field))
            return static_cast<int>(i);
    return -1;
}

int TColumnChooserModel::MoveEntries(TEntries& from, TEntries& to, std::vector<int> indices) {
    // Indices are sorted, deduplicated and cut to the source's range, so their order and repeats
    // in the call do not matter.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::erase_if(indices, [&](int i) { return i < 0 || i >= static_cast<int>(from.size()); });
    if (indices.empty()) return -1;
    int position = -1;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        // Each earlier removal shifts the later entries down by one. For example, indices {1, 3}
        // remove positions 1 and then 2, which held the original entry 3.
        position = indices[k] - static_cast<int>(k);
        to.push_back(std::move(from[static_cast<std::size_t>(position)]));
        from.erase(from.begin() + position);
    }
    // The last removed position now holds the entry after it. With 5 entries and {1, 3}, this
    // returns 2, which was the original entry 4. With {3, 4}, position 3 is past the end, so it
    // returns -1.
    return position < static_cast<int>(from.size()) ? position : -1;
}

void TColumnChooserModel::RemoveAll() {
    // Always taking index 0 hands entries back in their shown order.
    while (!selected_.empty())
        MoveEntries(selected_, available_, {0});
}

void TColumnChooserModel::Default() {
    RemoveAll();
    for (const auto& column : TColumnList::CreateDefault()) {
        const int found = FindEntry(available_, column->ColumnType(), column->Field());
        // Default columns that are not offered in this mode are skipped.
        if (found >= 0) MoveEntries(available_, selected_, {found});
    }
}

std::vector<int> TColumnChooserModel::MoveSelectedTo(std::vector<int> selected, int target) {
    std::sort(selected.begin(), selected.end());
    std::erase_if(selected, [&](int i) { return i < 0 || i >= static_cast<int>(selected_.size()); });
    const int last = static_cast<int>(selected_.size()) - 1;
    // An empty selection or a target out of range moves nothing and returns the filtered
    // selection.
    if (selected.empty() || target < 0 || target > last) return selected;
    const auto moveTo = [&](int from, int to) {
        auto entry = std::move(selected_[static_cast<std::size_t>(from)]);
        selected_.erase(selected_.begin() + from);
        selected_.insert(selected_.begin() + to, std::move(entry));
    };
    std::vector<int> now;
    if (target == 0) {
        // Each move removes an entry above the later selected ones and inserts one above them too,
        // so their indices stay valid. For example, {2, 4} of 6 entries end at {0, 1}.
        for (std::size_t k = 0; k < selected.size(); ++k) {
            moveTo(selected[k], static_cast<int>(k));
            now.push_back(static_cast<int>(k));
        }
    } else if (target == last) {
        // Works from the bottom up so the higher indices still to move are not shifted; inserting
        // at the front keeps the returned indices ascending.
        for (std::size_t k = 0; k < selected.size(); ++k) {
            const int from = selected[selected.size() - 1 - k];
            moveTo(from, last - static_cast<int>(k));
            now.insert(now.begin(), last - static_cast<int>(k));
        }
    } else {
        moveTo(selected.front(), target);
        now.push_back(target);
    }
    return now;
}

bool TColumnChooserModel::SetWidth(const std::vector<int>& selected, const QString& text) {
    bool isNumber = false;
    // Trimmed text such as " 120 " is taken, while "12a" is refused.
    const int width = text.trimmed().toInt(&isNumber);
    if (!isNumber || text.trimmed().isEmpty()) return false;
    for (const int i : selected)
        if (i >= 0 && i < static_cast<int>(selected_.size())) selected_[static_cast<std::size_t>(i)]->SetWidth(width);
    // Returns true even when no index is in range.
    return true;
}

TColumnList TColumnChooserModel::Result() const {
    TColumnList result;
    // The result always holds a Filename column.
    if (FindEntry(selected_, kColumnFilename, {}) < 0) result.Add(std::make_unique<TColumn>(kColumnFilename, ""));
    for (const auto& column : selected_)
        result.Add(TColumn::CreateCopy(*column));
    return result;
}

} // namespace qorv
