// What a widget shows, read line by line as a user reads it.
#pragma once

#include <QListWidget>
#include <QStringList>

namespace qorv::test {

// The texts of a list's lines, top to bottom.
inline QStringList ListTexts(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

} // namespace qorv::test
