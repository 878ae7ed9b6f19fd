// The main window's update check: when the check at start is due, the worker thread that makes its request, the
// record of its answer, the menu command, and the new-version banner at the foot of the left panel. Nothing is
// asked of any server while no web service is configured.
#pragma once

#include "gui/core/UpdateCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

class QWidget;

namespace qorv {

class TUpdateChecker final : public QObject {
    Q_OBJECT

public:
    // The banner, once shown, is the last widget of `bannerPanel`'s layout.
    TUpdateChecker(QWidget& bannerPanel, QObject* parent);
    // Waits for the check at start: its thread must not outlive what it reports to.
    ~TUpdateChecker() override;

    // The check at the first showing: the banner from the last answer, or a request on a worker thread, when
    // either is due.
    void CheckForUpdateAtStart();
    // The menu command: one request, waited for, and its answer told.
    void CheckNewVersionCommand();
    // The new-version banner; the version's text shows in its link's tooltip.
    void ShowUpgradeBanner(const QString& newVersion);
    QWidget* UpgradeBanner() const { return banner_; }
    // The check at start that is still running, or nullptr.
    QThread* UpdateCheckThread() const { return thread_; }

    // Downloads the update request's answer; tests replace it.
    static TUpdateFetcher UpdateFetcher;

private:
    void UpdateCheckDone(const TUpdateAnswer& answer);

    QWidget& bannerPanel_;
    QString clientId_;
    QWidget* banner_ = nullptr;
    QPointer<QThread> thread_;
};

} // namespace qorv
