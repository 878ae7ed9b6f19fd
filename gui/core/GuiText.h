// Texts of the desktop program in the current language: the catalogue key first, then the English text
// (core/Lang), converted for Qt.
#pragma once

#include "core/Lang.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace qorv {

inline QString Tr(std::string_view key, std::string_view english) {
    return QString::fromStdString(TranslateText(key, english));
}
// A caption without its accelerator marks ("&Files" -> "Files").
inline QString WithoutAmpersands(QString text) {
    return text.remove('&');
}
// The catalogue's texts keep their printf-style markers ("%s", "%d"): each is filled with the next of `values`, in
// the order the markers stand. A value put in is not searched again, so a "%s" inside it stays as it is; markers
// beyond the values stay, values beyond the markers are left out.
QString FillMarkers(QString text, const QStringList& values);
inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string S(const QString& text) {
    return text.toStdString();
}

} // namespace qorv
