// What the tag picker offers: its pages with their entries in display order, the names a media page can offer
// besides its own entries, and the rules of the user's favourite entries.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace qorv {

// One line of a picker page: an entry, or a gap before the next one.
struct TTagEntry {
    QString Text;        // the tag as shown, before any description
    QString InsertText;  // what a click inserts
    QString Description; // shown after " - " when not empty
    QString Hint;        // the tag's full parameter form, may be empty
    bool Gap = false;    // a gap line carries no tag

    // The entry's caption: the text, and the description after " - " when there is one.
    QString Caption() const;
};

struct TTagPage {
    QString SheetName;
    QString Caption;
    QString ScrollBoxName;
    QString HelpKeyword;
    // The metadata category bit whose key names the page's "More" list offers; -1 when the page has none.
    int MediaBit = -1;
    std::vector<TTagEntry> Entries;
};

// Page indexes the picker refers to by name.
inline constexpr int kFavouritesPage = 0;
inline constexpr int kDefaultPage = 1;

// Every page in tab order, the favourites page first and empty; descriptions in the current language.
std::vector<TTagPage> TagCatalogue();

// The "More" list of a media page: the registered metadata key names of category bit `bit`, each as "<name>",
// leaving out names already on the page. A page entry counts as present when its caption less the first and
// last character equals the name, so entries shown with a description do not hide a key of the same name.
QStringList MoreTagTexts(int bit, const QStringList& pageCaptions);

// Favourites are insert texts in display order.
enum class TFavouriteMove { Top, Up, Down, Bottom };
// Appends `text` unless it is there already; returns whether the list changed.
bool AddFavourite(std::vector<std::string>& favourites, const std::string& text);
bool RemoveFavourite(std::vector<std::string>& favourites, const std::string& text);
// Moves `text` one step or to an end; a text already at that end, or not in the list, stays.
bool MoveFavourite(std::vector<std::string>& favourites, const std::string& text, TFavouriteMove move);

} // namespace qorv
