// The console command that runs a saved method list outside the window: `qorvc` with its options, every
// argument quoted for a POSIX shell, so that no name or setting in it can run anything when the command is
// pasted into a shell or saved as a script.
#pragma once

#include <QString>
#include <QStringList>

namespace qorv {

enum class TItemSource { Path, List, File };

struct TCommandLineOptions {
    QString Program;        // the console program, a full path
    QString MethodListFile; // -e
    bool Folders = false;   // -t folders, else files
    TItemSource Source = TItemSource::Path;
    QString Path;            // -p
    bool Subfolders = false; // -s
    QString Mask;            // -msk
    QString Regex;           // -r
    QStringList Items;       // -f, joined by ";"
    QString ItemsFile;       // -i
    QString Order;           // -o
    bool Reverse = false;    // -od
    int BatchMode = 0;       // -m: 0 rename, 1 move, 2 copy
    QString Destination;     // -d, move and copy only
    QString LogFile;         // -l
};

// The console program for a desktop program in `programFolder`: the one installed beside it, else the one a
// build tree keeps in its console/ folder beside gui/; the place beside it when neither is there.
QString FindConsoleProgram(const QString& programFolder);

// `text` as one word of a POSIX shell: unchanged when it holds only letters, digits and "_-./:@%+,",
// else between single quotes with each single quote written as '\''. An empty text is ''.
QString ShellQuote(const QString& text);

// The options in order: -e, -t, then -p -s -msk -r, -f or -i by the source, -o -od, -m, -d, -l; options with an
// empty value are left out.
QStringList CommandArguments(const TCommandLineOptions& options);
// The program and its arguments, quoted, on one line.
QString BuildCommand(const TCommandLineOptions& options);
// A shell script that runs the command.
QString BuildScript(const TCommandLineOptions& options);

} // namespace qorv
