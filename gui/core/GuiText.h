// Texts of the desktop program in the current language: the catalogue key first, then the English text
// (core/Lang), converted for Qt.
#pragma once

#include "core/Lang.h"

#include <QString>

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
inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string S(const QString& text) {
    return text.toStdString();
}

} // namespace qorv
