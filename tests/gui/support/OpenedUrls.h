// The addresses the program hands to the desktop to open, caught instead of opened while the object lives, and
// F1 pressed on a form's controls as a user presses it.
#pragma once

#include "gui/main/AppGuiHelper.h"

#include <QApplication>
#include <QList>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <initializer_list>

namespace qorv::test {

class TOpenedUrls final {
public:
    QList<QUrl> Urls;
    bool Opens = true; // what the desktop answers

    TOpenedUrls() : kept_(TAppGuiHelper::UrlOpener) {
        TAppGuiHelper::UrlOpener = [this](const QUrl& url) {
            Urls << url;
            return Opens;
        };
    }
    // Given back however the test ends, so a failed check does not leave the next test without a desktop.
    ~TOpenedUrls() { TAppGuiHelper::UrlOpener = kept_; }
    TOpenedUrls(const TOpenedUrls&) = delete;
    TOpenedUrls& operator=(const TOpenedUrls&) = delete;

private:
    decltype(TAppGuiHelper::UrlOpener) kept_;
};

// Gives each named control of `form` the focus and presses F1 there: with Shift nothing may open, alone one page
// of the local guide. Returns what went wrong, or an empty text.
inline QString F1OpensTheGuideOn(QWidget& form, std::initializer_list<const char*> names, TOpenedUrls& opened) {
    for (const char* name : names) {
        auto* control = form.findChild<QWidget*>(name);
        if (!control) return QStringLiteral("no control %1").arg(name);
        control->setFocus();
        if (QApplication::focusWidget() != control) return QStringLiteral("%1 does not take the focus").arg(name);
        opened.Urls.clear();
        QTest::keyClick(control, Qt::Key_F1, Qt::ShiftModifier);
        if (!opened.Urls.isEmpty()) return QStringLiteral("Shift+F1 on %1 opened a page").arg(name);
        QTest::keyClick(control, Qt::Key_F1);
        if (opened.Urls.size() != 1 || !opened.Urls[0].isLocalFile())
            return QStringLiteral("F1 on %1 opened %2 pages, not one of the guide").arg(name).arg(opened.Urls.size());
    }
    opened.Urls.clear();
    return {};
}

} // namespace qorv::test
