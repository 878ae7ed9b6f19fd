/*
 * Builds the temporary home that a GUI test process runs in and records the acceptance of the
 * terms of use inside it. QTemporaryDir removes the folder, and with it all five subfolders, when
 * the environment is destroyed.
 */
#include "support/GuiTestEnvironment.h"

#include "core/DataPaths.h"
#include "gui/core/FirstUse.h"
#include "gui/core/ProgramVersion.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

namespace qorv::test {

// QTemporaryDir replaces the XXXXXX with random characters, so concurrent test processes get
// distinct folders.
TGuiTestEnvironment::TGuiTestEnvironment() : root_(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qorv-gui-XXXXXX")) {
    if (!root_->isValid()) throw std::runtime_error("cannot create a temporary folder");
    const QString root = root_->path();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"}) QDir(root).mkpath(sub);
    // Owner-only permissions (0700), as the XDG base directory rules require of XDG_RUNTIME_DIR.
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("HOME", qPrintable(root + "/home"), 1);
    ::setenv("XDG_CONFIG_HOME", qPrintable(root + "/config"), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(root + "/data"), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(root + "/cache"), 1);
    ::setenv("XDG_RUNTIME_DIR", qPrintable(root + "/runtime"), 1);
    // Runs last, once XDG_DATA_HOME already points into the temporary folder.
    AcceptTermsOfUse();
}

void AcceptTermsOfUse() {
    // A failure throws, so no test runs without the acceptance in place.
    if (!RecordFirstUseAcceptance(QString::fromStdString(GetDataPath(TDataPathKind::UpdateFile)), kProgramVersion))
        throw std::runtime_error("cannot record the acceptance of the terms of use");
}

TGuiTestEnvironment::~TGuiTestEnvironment() = default;

QString TGuiTestEnvironment::Root() const { return root_->path(); }

} // namespace qorv::test
