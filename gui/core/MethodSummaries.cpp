/*
 * Derives the short texts shown in a method's title bar. MethodSummary identifies the method's
 * concrete kind by dynamic_cast and quotes one or two of its settings. For settings held as enum
 * values it uses the same caption lists that the editor frames fill their drop-downs from.
 * MethodCaption joins the 1-based position and the kind's display name with either the user's
 * description or that summary. Every caption list is built anew on each call, in the current
 * language.
 */
#include "gui/core/MethodSummaries.h"

#include "gui/core/GuiText.h"
#include "methods/Add.h"
#include "methods/Move.h"
#include "methods/NewCase.h"
#include "methods/NewName.h"
#include "methods/Remove.h"
#include "methods/RemovePattern.h"
#include "methods/Renumber.h"
#include "methods/Replace.h"
#include "methods/Swap.h"

namespace qorv {

namespace {

// An index outside the list, such as a value with no caption, gives an empty text instead of
// failing.
QString ItemOf(const QStringList& items, int index) {
    return index >= 0 && index < items.size() ? items[index] : QString();
}

// For example, Start "3" and Count "2" give "3, 2".
QString Pair(const std::string& first, const std::string& second) {
    return QStringLiteral("%1, %2").arg(Q(first), Q(second));
}

QString RemoveSummary(const TBatchMethodRemove& method) {
    // The three remove types that carry their own settings quote them; every other type shows only
    // its caption.
    switch (method.RemoveType) {
    case TRemoveType::Pattern:
        return Q(method.Pattern);
    case TRemoveType::CharList:
        return Q(method.CharList);
    case TRemoveType::Position:
        return Pair(method.Start, method.Count);
    default:
        // The caption is picked by value, so a value of 2 gives the third caption, "Accents and
        // special marks".
        return ItemOf(RemoveTypeCaptions(), static_cast<int>(method.RemoveType));
    }
}

QString RenumberSummary(const TBatchMethodRenumber& method) {
    // A relative change shows its sign: 5 gives "+5", 0 gives "+0", and -3 gives "-3" from
    // QString::number itself. An absolute change shows the plain new number.
    if (method.Change == TRenumberChange::Relative)
        return (method.NumberDifference >= 0 ? QStringLiteral("+") : QString()) +
               QString::number(method.NumberDifference);
    return QString::number(method.NewNumber);
}

QString TimestampSummary(const TBatchMethodTimestamp& method) {
    // The list is searched by change value because its order is the frame's, not the enum's.
    const auto items = TimestampSetToItems();
    for (const TTimestampSetToItem& item : items)
        if (item.Change == method.Change) return item.Caption;
    // The frame selects its first item for a value it does not list.
    return items.front().Caption;
}

} // namespace

// The order must follow the method's enum values, because ItemOf indexes these lists by value.
QStringList NewCaseTypeCaptions() {
    return {Tr("frame.newcase.lower", "Lower case"), Tr("frame.newcase.upper", "Upper case"),
            Tr("frame.newcase.inverse", "Inverted case"), Tr("frame.newcase.title", "Title case")};
}

QStringList NewCaseLocationCaptions() {
    return {Tr("frame.newcase.all", "All"), Tr("frame.newcase.firstletter", "First letter"),
            Tr("frame.newcase.firstletterword", "First letter in every word"), Tr("frame.newcase.pattern", "Pattern"),
            Tr("frame.newcase.position", "Position")};
}

QStringList RemoveTypeCaptions() {
    return {Tr("frame.remove.position", "Position"),
            Tr("frame.remove.pattern", "Pattern"),
            Tr("frame.remove.diacritics", "Accents and special marks"),
            Tr("frame.remove.wordchars", "Word characters"),
            Tr("frame.remove.nonwordchars", "Non-word characters"),
            Tr("frame.remove.uppercase", "Upper case"),
            Tr("frame.remove.lowercase", "Lower case"),
            Tr("frame.remove.charlist", "Character list"),
            Tr("frame.remove.numbers", "Numbers"),
            Tr("frame.remove.notnumbers", "Not numbers")};
}

QStringList RemoveLocationCaptions() {
    return {Tr("frame.remove.anywhere", "Anywhere"), Tr("frame.remove.start", "Start"), Tr("frame.remove.end", "End")};
}

std::vector<TTimestampSetToItem> TimestampSetToItems() {
    // Listed in the frame's display order; TimestampSummary finds entries by Change, not by
    // position.
    return {{Tr("frame.timestamp.now", "Now"), TTimestampChange::Now},
            {Tr("frame.timestamp.created", "Created date and time"), TTimestampChange::Created},
            {Tr("frame.timestamp.modified", "Modified date and time"), TTimestampChange::Modified},
            {Tr("frame.timestamp.accessed", "Accessed date and time"), TTimestampChange::Accessed},
            {Tr("frame.timestamp.image", "Image date and time"), TTimestampChange::Image},
            {Tr("frame.timestamp.absolute", "Absolute date and time"), TTimestampChange::Absolute},
            {Tr("frame.timestamp.relative", "Relative date and time"), TTimestampChange::Relative},
            {Tr("frame.timestamp.filenamepattern", "Filename pattern"), TTimestampChange::FileNamePattern},
            {Tr("frame.timestamp.dirnamepattern", "Parent folder pattern"), TTimestampChange::DirNamePattern},
            {Tr("frame.timestamp.metadata", "Metadata field"), TTimestampChange::Metadata}};
}

// The first cast that succeeds decides the summary; a kind not tested here gets an empty text.
QString MethodSummary(const TBatchMethod& method) {
    if (const auto* add = dynamic_cast<const TBatchMethodAdd*>(&method)) return Q(add->AddText);
    if (const auto* move = dynamic_cast<const TBatchMethodMove*>(&method)) return Pair(move->MoveFrom, move->MoveTo);
    if (const auto* newCase = dynamic_cast<const TBatchMethodNewCase*>(&method))
        return ItemOf(NewCaseTypeCaptions(), static_cast<int>(newCase->CaseType)) + ", " +
               ItemOf(NewCaseLocationCaptions(), static_cast<int>(newCase->Location));
    if (const auto* newName = dynamic_cast<const TBatchMethodNewName*>(&method)) return Q(newName->Mask);
    if (const auto* remove = dynamic_cast<const TBatchMethodRemove*>(&method)) return RemoveSummary(*remove);
    if (const auto* replace = dynamic_cast<const TBatchMethodReplace*>(&method)) return Q(replace->ReplaceText);
    if (const auto* pattern = dynamic_cast<const TBatchMethodRemovePattern*>(&method)) return Q(pattern->Pattern);
    if (const auto* renumber = dynamic_cast<const TBatchMethodRenumber*>(&method)) return RenumberSummary(*renumber);
    if (const auto* swap = dynamic_cast<const TBatchMethodSwap*>(&method)) return Q(swap->Separator);
    if (const auto* stamp = dynamic_cast<const TBatchMethodTimestamp*>(&method)) return TimestampSummary(*stamp);
    return {};
}

TMethodCaption MethodCaption(int index, const TBatchMethod& method, TMethodDescriptionMode mode, int kindCount,
                             const std::optional<QString>& summary) {
    TMethodCaption caption;
    // The 0-based index is shown 1-based: index 2 of a Replace method gives "3: Replace".
    caption.Text = QStringLiteral("%1: %2").arg(index + 1).arg(Q(method.GetDisplayName()));
    // A user description is shown whatever the mode, even if no summary would be.
    if (!method.Description.empty()) {
        caption.Hint = Q(method.Description);
        caption.Text += ": " + caption.Hint;
        return caption;
    }
    // With one method of a kind its name says enough; a repeated kind needs its settings to tell them apart.
    const bool wanted =
        mode == TMethodDescriptionMode::Always || (mode == TMethodDescriptionMode::Auto && kindCount > 1);
    // With the summary absent or empty, the caption stays "n: Name" and Hint stays empty.
    if (wanted && summary && !summary->isEmpty()) {
        caption.Hint = *summary;
        caption.Text += ": " + caption.Hint;
    }
    return caption;
}

} // namespace qorv
