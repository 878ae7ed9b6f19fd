#include "gui/core/MoTranslator.h"

#include "core/Lang.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <memory>
#include <string>

namespace qorv {

QString TMoTranslator::translate(const char*, const char* sourceText, const char* disambiguation, int) const {
    if (!sourceText || !*sourceText) return {};
    const std::string_view english(sourceText);
    const std::string text = TranslateText(disambiguation ? disambiguation : "", english);
    // A null answer tells Qt to go on asking; the English text itself is no translation.
    if (text == english) return {};
    return QString::fromStdString(text);
}

namespace {

struct TInstalledTranslators {
    std::unique_ptr<TMoTranslator> catalogue;
    std::unique_ptr<QTranslator> qt;
};

TInstalledTranslators& InstalledTranslators() {
    static TInstalledTranslators installed;
    return installed;
}

// Our codes join regions with "-" in lower case ("pt-br"); Qt's file names use "pt_BR".
QLocale LocaleOfLanguage(const std::string& code) {
    QString name = QString::fromStdString(code);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const qsizetype separator = name.indexOf(QLatin1Char('_'));
    if (separator >= 0) name = name.left(separator) + name.mid(separator).toUpper();
    return QLocale(name);
}

} // namespace

void InstallTranslators() {
    TInstalledTranslators& installed = InstalledTranslators();
    if (installed.qt) QCoreApplication::removeTranslator(installed.qt.get());
    installed.qt.reset();
    if (!installed.catalogue) {
        installed.catalogue = std::make_unique<TMoTranslator>();
        QCoreApplication::installTranslator(installed.catalogue.get());
    }
    if (TLang::IsDefaultLanguage()) return;
    // Installed after the catalogue so that it is asked first: Qt's contexts are its own, and the catalogue
    // might otherwise answer a Qt text ("&Yes") with an unrelated translation of the same English.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(LocaleOfLanguage(TLang::CurrentLanguage()), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        installed.qt = std::move(qt);
    }
}

} // namespace qorv
