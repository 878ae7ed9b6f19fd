#include "gui/core/GuiText.h"

namespace qorv {

namespace {

// Where the first marker at or after `from` stands, or -1.
qsizetype NextMarker(const QString& text, qsizetype from) {
    for (qsizetype at = text.indexOf(u'%', from); at >= 0; at = text.indexOf(u'%', at + 1))
        if (at + 1 < text.size() && (text[at + 1] == u's' || text[at + 1] == u'd')) return at;
    return -1;
}

} // namespace

QString FillMarkers(QString text, const QStringList& values) {
    qsizetype at = 0;
    for (const QString& value : values) {
        at = NextMarker(text, at);
        if (at < 0) break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

} // namespace qorv
