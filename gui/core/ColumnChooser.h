// The column chooser's two lists — the columns offered and the columns shown — and its moves, without widgets:
// entries are moved between and within the lists by index, and the dialog shows what this holds.
#pragma once

#include "core/Columns.h"

#include <QString>

#include <memory>
#include <vector>

namespace qorv {

class TColumnChooserModel {
public:
    using TEntries = std::vector<std::unique_ptr<TColumn>>;

    // The columns offered for the mode (built-in ones, and in file mode one column per metadata key name) and
    // the edited list: each edited column found among the offered ones moves over with its width; others come
    // as copies.
    TColumnChooserModel(const TColumnList& edited, bool fileMode, const std::vector<std::string>& metadataKeys);

    const TEntries& Available() const { return available_; }
    const TEntries& Selected() const { return selected_; }

    // Moves the entries at `indices` of one list to the end of the other, in their order; returns the index in
    // the source list to select afterwards (-1 for none).
    int Add(std::vector<int> indices) { return MoveEntries(available_, selected_, std::move(indices)); }
    int Remove(std::vector<int> indices) { return MoveEntries(selected_, available_, std::move(indices)); }
    void RemoveAll();
    // Filename, New Filename, Path, Error, as far as they are offered.
    void Default();
    // Moves the selected entries of the shown list towards `target` (0 top, the last index bottom; any other
    // target moves the first selected entry only) and returns the indices selected afterwards.
    std::vector<int> MoveSelectedTo(std::vector<int> selected, int target);
    // The width typed for the selected entries: taken (the column keeps it within 30 to 1000) only when the
    // whole text is a number; an empty or incomplete text changes nothing. Returns whether it was taken.
    bool SetWidth(const std::vector<int>& selected, const QString& text);

    // The chosen list: a Filename column first when none was chosen, then copies of the chosen columns.
    TColumnList Result() const;

    // The index of the first entry of that type (and, for a tag column, that field); -1 when none.
    static int FindEntry(const TEntries& list, std::uint8_t type, const std::string& field);

private:
    static int MoveEntries(TEntries& from, TEntries& to, std::vector<int> indices);

    TEntries available_;
    TEntries selected_;
};

} // namespace qorv
