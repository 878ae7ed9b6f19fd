// Whether the first-use dialog is due: the installer's record in "globalsettings" or an acceptance written into
// the data file "update" (section "license", key "accepted", the version that recorded it, e.g. "4.19") spares
// it. Acceptances from before 4.17 accepted other terms and count as none.
#pragma once

#include <QString>

namespace qorv {

// The first version whose acceptance still holds.
inline constexpr int kFirstUseTermsVersion = 4170000;

// The version recorded in the file at `path` as major × 1,000,000 + minor × 10,000 (+ patch × 100), or 0 when
// the file is missing or unreadable or holds no version in the form "4.19" or "4.19.1".
int RecordedFirstUseAcceptance(const QString& path);
// True when the installer recorded the acceptance or the file holds one from kFirstUseTermsVersion on.
bool FirstUseAccepted(bool installerAccepted, const QString& updatePath);
// Writes the program's version as the acceptance, keeping the file's other entries; false when it could not
// be written (the dialog then comes again at the next start).
bool RecordFirstUseAcceptance(const QString& updatePath, int programVersion);

} // namespace qorv
