// Where the user's guide lies and which of its sections a help topic opens. The guide is the Markdown file
// installed with the program (share/doc/qorv under the prefix), or the source tree's when the program runs
// from its build tree.
#pragma once

#include <QString>
#include <QStringList>

namespace qorv {

// The anchor of the guide's section for a help topic: the tag pages' topics ("tags", "tags_image", ...) open
// "tags", every other topic the desktop program's section.
QString UserGuideSection(const QString& topic);

// The places looked at for the guide, in order, for a program in `programFolder`.
QStringList UserGuideCandidates(const QString& programFolder);
// The first candidate that is a file; empty when there is none.
QString FindUserGuide(const QString& programFolder);

} // namespace qorv
