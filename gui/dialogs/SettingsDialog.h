// The "Settings" dialog: the program-wide settings on five pages, written back and saved on OK; it also moves
// the data folder between the per-user and the portable place, switches the desktop registrations, resets its
// controls to the defaults and clears all settings by restarting the program.
#pragma once

#include "core/Config.h"
#include "gui/core/SettingsMapping.h"

#include <QDialog>
#include <QVariant>

#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qorv {

class TSettingsDialog final : public QDialog {
    Q_OBJECT

public:
    // What the dialog starts outside itself. Tests replace them so that nothing is spawned, opened or quit.
    struct THooks {
        // Starts a program without waiting for it; false when it could not be started.
        std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
        // Ends the running program.
        std::function<void()> Quit;
        // Shows a folder in the file manager.
        std::function<void(const QString& folder)> OpenFolder;
        // Start the maintenance verbs that switch the registrations.
        std::function<void(bool registerEntry)> SetContextMenu;
        std::function<void(bool associate)> SetFileAssociation;
    };
    static THooks Hooks;

    // An owner that writes the settings when it closes (the main window). Clearing the settings keeps it from
    // writing them back, or the new instance's clearing would be undone.
    class TSavingOwner {
    public:
        virtual void SetNoSaveOnClose(bool noSave) = 0;

    protected:
        ~TSavingOwner() = default;
    };

    explicit TSettingsDialog(QWidget* owner);

    // OK: checks the word separators and the replacement of unsupported characters, writes every control back, saves,
    // moves the data folder when another place was chosen and starts the registration verbs whose switch changed.
    void accept() override;
    void done(int result) override;

    // Fills every control from `config` (the program's settings, or a fresh object for "Default").
    void LoadValues(TConfig& config);
    // "Default": after a Yes, the controls show the defaults; nothing is stored until OK.
    void RestoreDefaults();
    // "Clear settings..": after a Yes, the owner (when it is a TSavingOwner) is kept from saving, the program is
    // started again with the verb that deletes the settings, and this one ends.
    void ClearSettings();
    // "Open folder..": the data folder of the chosen place.
    void OpenSettingsFolder();

    // A table control's value (as TSettingsControlKind describes it), by object name; for tests.
    QVariant Value(const std::string& name) const;
    void SetValue(const std::string& name, const QVariant& value);

    QTabWidget* Pages() const { return pages_; }
    QRadioButton* PersonalFolderButton() const { return personalFolder_; }
    QRadioButton* ProgramFolderButton() const { return programFolder_; }
    QCheckBox* ContextMenuBox() const { return contextMenu_; }
    QCheckBox* FileAssociationBox() const { return fileAssociation_; }

protected:
    // F1 opens the user-guide page of the control with the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildPage(const TSettingsPageInfo& page);
    QWidget* BuildControl(const TSettingsControl& control, QWidget* parent);
    void BuildEnvironmentExtras(QWidget* page);
    void UpdateEnabled();

    bool canUsePortable_ = false;
    // The registrations found when the controls were filled: only a changed switch starts a verb.
    bool contextMenuRegistered_ = false;
    bool fileAssociated_ = false;

    std::map<std::string, QWidget*> controls_;
    QTabWidget* pages_;
    QRadioButton* personalFolder_ = nullptr;
    QRadioButton* programFolder_ = nullptr;
    QCheckBox* contextMenu_ = nullptr;
    QCheckBox* fileAssociation_ = nullptr;
};

} // namespace qorv
