/*
 * Picks the guide's section from the topic's prefix, and finds the guide by trying fixed paths
 * relative to the program's folder, taking the first that is an existing file.
 */
#include "gui/core/UserGuide.h"

#include <QDir>
#include <QFileInfo>

namespace qorv {

namespace {

constexpr char kGuideName[] = "UserGuide.md";
constexpr char kTagsSection[] = "tags";
constexpr char kDesktopSection[] = "the-desktop-program";

} // namespace

QString UserGuideSection(const QString& topic) {
    // A prefix test: "tags_image" opens "tags", while "list" opens the desktop section.
    return topic.startsWith(QLatin1String(kTagsSection)) ? QString(kTagsSection) : QString(kDesktopSection);
}

QStringList UserGuideCandidates(const QString& programFolder) {
    const QDir folder(programFolder);
    // cleanPath folds the "..": for a program in /usr/bin the first candidate is
    // /usr/share/doc/qorv/UserGuide.md and the second /usr/bin/docs/UserGuide.md.
    QStringList candidates{QDir::cleanPath(folder.filePath(QStringLiteral("../share/doc/qorv/")) + '/' + kGuideName),
                           QDir::cleanPath(folder.filePath(QStringLiteral("docs/")) + '/' + kGuideName)};
#ifdef QORV_SOURCE_DOCS
    // A program run from its build tree reads the guide of the sources it was built from.
    candidates << QStringLiteral(QORV_SOURCE_DOCS "/") + kGuideName;
#endif
    return candidates;
}

QString FindUserGuide(const QString& programFolder) {
    for (const QString& candidate : UserGuideCandidates(programFolder))
        if (QFileInfo(candidate).isFile()) return candidate;
    return {};
}

} // namespace qorv
