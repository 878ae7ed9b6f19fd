/*
 * Registers method-list files (*.qorv) with the desktop for the current user. It writes a
 * shared-mime-info package that declares the type, a hidden desktop entry whose Exec opens a file
 * with this program, and a default for the type in mimeapps.list, then refreshes the desktop
 * caches. IsRegistered checks that the package exists and that the entry's Exec equals the command
 * this program path would write. Unregister removes both files and takes out only a default naming
 * this entry. All paths follow the XDG folders as they are at each call.
 */
#include "gui/core/DesktopRegistration.h"

#include "core/DataPaths.h"
#include "gui/core/DesktopFiles.h"
#include "gui/core/FileManagerActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qorv {

namespace {

constexpr char DesktopEntryName[] = "qorv-methods.desktop";
constexpr char DefaultsGroup[] = "[Default Applications]";

// The value of the first "Exec=" line of the "[Desktop Entry]" group; empty when there is none.
QString ExecOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        // Lines are trimmed, so indented headers and keys still match. Exec lines in other groups,
        // such as action groups, are skipped.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}

// Spaces around "=" are ignored, so "K = v" counts for key K. A line that starts with "=" counts
// for no key.
bool IsKeyLine(const QString& line, const QString& key) {
    const qsizetype equals = line.indexOf('=');
    return equals > 0 && line.first(equals).trimmed() == key;
}

bool NamesOurEntry(const QString& line) {
    // Only a value naming this entry alone matches, with or without one trailing ";". A list that
    // names other entries too stays as it is.
    const QString value = line.mid(line.indexOf('=') + 1).trimmed();
    return value == DesktopEntryName || value == QString(DesktopEntryName) + ';';
}

// mimeapps.list with the default for our type set to our entry (`set`), or with a default that names our
// entry taken out; every other line stays as it is.
QString EditedMimeAppsList(const QString& text, bool set) {
    // Text ending in a newline splits into an empty last element, which is removed here so that
    // join plus '\n' reproduces the ending. Empty text therefore gives an empty list.
    QStringList lines = text.split('\n');
    if (lines.back().isEmpty()) lines.removeLast();
    const QString key = kMethodListMimeType;
    const QString ours = key + '=' + DesktopEntryName + ';';
    bool inDefaults = false;
    bool replaced = false;
    qsizetype defaultsStart = -1; // the line after the group's header
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith('[')) {
            // Only the first defaults header's position is remembered, but key lines in every
            // group with that header are edited.
            inDefaults = line == QLatin1String(DefaultsGroup);
            if (inDefaults && defaultsStart < 0) defaultsStart = i + 1;
        } else if (inDefaults && IsKeyLine(line, key)) {
            // When setting, every key line for the type in the defaults groups is replaced,
            // whichever entry it named before.
            if (set) {
                lines[i] = ours;
                replaced = true;
            } else if (NamesOurEntry(line)) {
                // The i-- makes the loop revisit the index that now holds the next line.
                lines.removeAt(i--);
            }
        }
    }
    if (set && !replaced) {
        if (defaultsStart < 0) {
            // A blank line is put before a new group unless the text already ends with one.
            if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines.append(QString());
            lines.append(DefaultsGroup);
            defaultsStart = lines.size();
        }
        // The new line goes right after the first defaults header. For "[Default Applications]"
        // alone, it becomes the group's first line.
        lines.insert(defaultsStart, ours);
    }
    // A non-empty result always ends in exactly one newline.
    return lines.isEmpty() ? QString() : lines.join('\n') + '\n';
}

void EditMimeAppsList(bool set) {
    const QString path = TDesktopFileAssociation::MimeAppsListPath();
    QString text;
    QFile file(path);
    if (file.exists()) {
        // A missing list counts as empty. An existing list that cannot be read throws rather than
        // being overwritten.
        if (!file.open(QIODevice::ReadOnly)) throw EDataFileError("Cannot read " + path.toStdString());
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    const QString edited = EditedMimeAppsList(text, set);
    // Nothing is written when nothing changed, so unregistering with no default of ours leaves the
    // file untouched.
    if (edited == text) return;
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw EDataFileError("Cannot create the folder of " + path.toStdString());
    // Written in place of the old file with its permissions kept: the list holds the user's other defaults.
    WriteFileAtomically(QFile::encodeName(path).toStdString(), edited.toStdString());
}

void RefreshDesktopCaches() {
    // Both tools are pointed only at the user's own data folders.
    RunDesktopTool("update-mime-database", {XdgDataHome() + "/mime"});
    RunDesktopTool("update-desktop-database", {XdgDataHome() + "/applications"});
}

} // namespace

QString TDesktopFileAssociation::MimePackagePath() {
    return XdgDataHome() + "/mime/packages/qorv-methods.xml";
}

QString TDesktopFileAssociation::DesktopEntryPath() {
    return XdgDataHome() + "/applications/" + DesktopEntryName;
}

QString TDesktopFileAssociation::MimeAppsListPath() {
    return XdgConfigHome() + "/mimeapps.list";
}

QString TDesktopFileAssociation::OpenCommand() const {
    // "%f" asks the desktop for one local file path per launch.
    return DesktopExecArgument(programPath_) + " %f";
}

QByteArray TDesktopFileAssociation::MimePackageText() const {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                      "  <mime-type type=\"") +
           kMethodListMimeType +
           "\">\n"
           "    <comment>Quorvane file</comment>\n"
           "    <sub-class-of type=\"text/plain\"/>\n"
           "    <glob pattern=\"*.qorv\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

QByteArray TDesktopFileAssociation::DesktopEntryText() const {
    // Only for opening method lists: the menu already has the program's own entry.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorvane\n"
           "Comment=Quorvane file\n"
           "Exec=" +
           OpenCommand().toUtf8() +
           "\n"
           "Icon=qorv\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=" +
           QByteArray(kMethodListMimeType) + ";\n";
}

bool TDesktopFileAssociation::IsRegistered() const {
    if (!QFileInfo(MimePackagePath()).isFile()) return false;
    const QString exec = ExecOf(DesktopEntryPath());
    // The comparison ignores case. An entry written for another program path counts as not
    // registered, and mimeapps.list is not consulted.
    return !exec.isEmpty() && exec.toLower() == OpenCommand().toLower();
}

bool TDesktopFileAssociation::IsContextMenuRegistered() const {
    return TFileManagerActions::ForProgram(programPath_).IsRegistered();
}

void TDesktopFileAssociation::Register() const {
    // The entry's text is made first: a path it cannot carry leaves nothing half written.
    const QByteArray entry = DesktopEntryText();
    // The steps run in order. A failure in a later step throws and leaves the earlier files
    // written.
    WriteDesktopFile(MimePackagePath(), MimePackageText(), false);
    WriteDesktopFile(DesktopEntryPath(), entry, false);
    EditMimeAppsList(true);
    RefreshDesktopCaches();
}

void TDesktopFileAssociation::Unregister() const {
    // A removal that fails throws before the list is edited and before the caches are refreshed.
    RemoveDesktopFile(MimePackagePath());
    RemoveDesktopFile(DesktopEntryPath());
    EditMimeAppsList(false);
    RefreshDesktopCaches();
}

} // namespace qorv
