// The language choice shown at start-up while no language is set: the languages that have a catalogue, and
// English, which is built in.
#pragma once

#include <QDialog>

class QComboBox;

namespace qorv {

class TSelectLanguage final : public QDialog {
    Q_OBJECT

public:
    explicit TSelectLanguage(QWidget* owner);
    ~TSelectLanguage() override;
    // OK: a chosen language is switched to at once and stored in the settings.
    void accept() override;

    QComboBox* LanguageCombo() const { return languages_; }

private:
    QComboBox* languages_;
};

} // namespace qorv
