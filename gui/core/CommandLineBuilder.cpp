/*
 * Builds the console program's command line from the options. CommandArguments lists the options
 * in a fixed order and leaves out empty values. BuildCommand quotes each word for a POSIX shell,
 * and BuildScript wraps the command as a sh script. FindConsoleProgram picks the executable,
 * preferring the one beside the program folder.
 */
#include "gui/core/CommandLineBuilder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qorv {

namespace {

// No "=": a first word holding one would be read as a variable assignment, not as the program to run.
bool IsPlainShellCharacter(QChar c) {
    // Text made only of these characters is passed through unquoted.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QStringLiteral("_-./:@%+,").contains(c);
}

void AddOption(QStringList& arguments, const QString& option, const QString& value) {
    // An empty value drops its option too, so an empty path gives no "-p".
    if (value.isEmpty()) return;
    arguments << option << value;
}

} // namespace

QString FindConsoleProgram(const QString& programFolder) {
    const QDir folder(programFolder);
    const QString beside = QDir::cleanPath(folder.filePath(QStringLiteral("qorvc")));
    // Checks beside the folder first, then ../console. When neither is an executable file, it
    // returns the path beside the folder anyway.
    for (const QString& candidate : {beside, QDir::cleanPath(folder.filePath(QStringLiteral("../console/qorvc")))}) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable()) return candidate;
    }
    return beside;
}

QString ShellQuote(const QString& text) {
    // Empty text is quoted, so it stays one empty argument.
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), IsPlainShellCharacter)) return text;
    QString quoted = text;
    // Each quote ends the quoted text, adds an escaped quote and starts quoting again: it's
    // becomes 'it'\''s'.
    quoted.replace('\'', QLatin1String("'\\''"));
    return '\'' + quoted + '\'';
}

QStringList CommandArguments(const TCommandLineOptions& options) {
    QStringList arguments;
    AddOption(arguments, "-e", options.MethodListFile);
    // Always present, since both values are non-empty.
    AddOption(arguments, "-t", options.Folders ? "folders" : "files");
    switch (options.Source) {
    case TItemSource::Path:
        AddOption(arguments, "-p", options.Path);
        if (options.Subfolders) arguments << "-s";
        AddOption(arguments, "-msk", options.Mask);
        AddOption(arguments, "-r", options.Regex);
        break;
    case TItemSource::List: {
        QStringList items;
        // Empty items are dropped; when none remain, "-f" is left out.
        for (const QString& item : options.Items)
            if (!item.isEmpty()) items << item;
        AddOption(arguments, "-f", items.join(';'));
        break;
    }
    case TItemSource::File:
        AddOption(arguments, "-i", options.ItemsFile);
        break;
    }
    if (!options.Order.isEmpty()) {
        // "-od" is written only after an order.
        arguments << "-o" << options.Order;
        if (options.Reverse) arguments << "-od";
    }
    // 1 is move, 2 is copy, and any other value is rename.
    AddOption(arguments, "-m", options.BatchMode == 1 ? "move" : options.BatchMode == 2 ? "copy" : "rename");
    // A destination is passed only for move and copy.
    if (options.BatchMode == 1 || options.BatchMode == 2) AddOption(arguments, "-d", options.Destination);
    AddOption(arguments, "-l", options.LogFile);
    return arguments;
}

QString BuildCommand(const TCommandLineOptions& options) {
    QStringList words{ShellQuote(options.Program)};
    for (const QString& argument : CommandArguments(options))
        words << ShellQuote(argument);
    return words.join(' ');
}

QString BuildScript(const TCommandLineOptions& options) {
    return QStringLiteral("#!/bin/sh\n") + BuildCommand(options) + '\n';
}

} // namespace qorv
