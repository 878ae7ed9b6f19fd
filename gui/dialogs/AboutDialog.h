// The about box: the program's name and version, the maker's notice and links to the maker's web site and
// forum (shown only when a site is configured).
#pragma once

#include <QDialog>

class QLabel;

namespace qorv {

class TAbout final : public QDialog {
    Q_OBJECT

public:
    explicit TAbout(QWidget* owner);
    ~TAbout() override;

    // Shows the one about box modally; while it is open, asking again only brings it to the front.
    static void ShowAbout(QWidget* owner);
    // The open about box, or nullptr.
    static TAbout* Current();

    // "Quorvane 4.19", with "p" after the version in portable use.
    static QString ProgramNameText(bool portable);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace qorv
