// Translation of the texts that Qt asks for with tr(): the program's own texts come from the engine's current
// gettext catalogue (core/Lang), Qt's own texts (standard buttons, file dialogs) from Qt's ".qm" files.
#pragma once

#include <QTranslator>

namespace qorv {

// Answers tr() lookups from the engine's catalogue. The source text is the English text; a disambiguation
// given to tr() is taken as the catalogue key ("lang.txtfolder"). Texts the catalogue does not translate stay
// unanswered, so that other translators and the source text apply.
class TMoTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs, for the current language of core/Lang, the catalogue translator and Qt's own "qtbase" translations
// from Qt's translations folder, replacing what an earlier call installed. With the default language only the
// catalogue translator is installed. Needs a QCoreApplication.
void InstallTranslators();

} // namespace qorv
