#include "gui/main/UpdateChecker.h"

#include "base/ValueTexts.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/Lang.h"
#include "core/WebService.h"
#include "gui/core/GuiText.h"
#include "gui/core/ProgramVersion.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QThread>

namespace qorv {

TUpdateFetcher TUpdateChecker::UpdateFetcher = [](const std::string& url) { return DownloadText(url); };

namespace {

QString UpdateFilePath() {
    return Q(GetDataPath(TDataPathKind::UpdateFile));
}

QString RequestUrl(const QString& clientId, bool sendClientId) {
    return UpdateRequestUrl(Q(Config().WebServiceHost), kProgramVersion, clientId, sendClientId,
                            Q(TLang::CurrentLanguage()));
}

QString VersionText() {
    return Q(VersionToText(kProgramVersion));
}

} // namespace

void TUpdateChecker::CheckForUpdateAtStart() {
    try {
        const QString path = UpdateFilePath();
        clientId_ = EnsureUpdateClientId(path);
        const TStoredUpdateState stored = ReadUpdateFile(path, kProgramVersion);
        switch (DecideStartCheck(Config().CheckForUpdates, stored, kProgramVersion, QDateTime::currentDateTime())) {
        case TStartCheck::ShowStoredBanner:
            ShowUpgradeBanner(stored.NewVersion);
            break;
        case TStartCheck::StartRequest:
            // The check runs only while the user has the checks on, so it may carry the client id.
            thread_ = StartUpdateCheckThread(UpdateFetcher, RequestUrl(clientId_, true), this,
                                             [this](const TUpdateAnswer& answer) { UpdateCheckDone(answer); });
            break;
        case TStartCheck::Nothing:
            break;
        }
    } catch (const std::exception&) {
        // A data folder that cannot be used costs this start its check, nothing more.
    }
}

void TUpdateChecker::UpdateCheckDone(const TUpdateAnswer& answer) {
    if (answer.HasUpdate) ShowUpgradeBanner(answer.NewVersion);
    try {
        StoreUpdateAnswer(UpdateFilePath(), answer, kProgramVersion, QDateTime::currentDateTime());
    } catch (const std::exception&) {
        // Unrecorded, the check is simply due again at the next start.
    }
}

TUpdateChecker::TUpdateChecker(QWidget& bannerPanel, QObject* parent) : QObject(parent), bannerPanel_(bannerPanel) {}

TUpdateChecker::~TUpdateChecker() {
    // The request is bounded by the web requests' time-outs.
    if (QThread* thread = thread_) {
        thread->wait();
        delete thread;
    }
}

void TUpdateChecker::CheckNewVersionCommand() {
    const auto couldNotCheck = [] {
        ShowError(Tr("lang.txterror", "Error") + "\n\n" +
                  Tr("lang.msg_error_checkforupdates", "Could not check for updates."));
    };
    try {
        // The client id goes out only while the user has the checks on.
        const TUpdateAnswer answer =
            CheckForUpdateWaiting(UpdateFetcher, RequestUrl(clientId_, Config().CheckForUpdates));
        if (answer.Failed) {
            // Asked for, an answer that never came must not read as "no new version".
            couldNotCheck();
        } else if (answer.HasUpdate) {
            const QString text = FillMarkers(Tr("lang.msg_info_newversion",
                                                "A new version of Quorvane is available.\n%s -> %s\n\nWould you like "
                                                "to download the new version?"),
                                             {VersionText(), answer.NewVersion});
            if (Prompter().Message(TMessageKind::Information, text, TMessageButtons::YesNo) == TAnswer::Yes)
                TAppGuiHelper::OpenWebPage("/download");
        } else {
            ShowInformation(Tr("lang.msg_info_nonewversion", "There are no new version of Quorvane at this time."));
        }
    } catch (const std::exception&) {
        couldNotCheck();
    }
}

void TUpdateChecker::ShowUpgradeBanner(const QString& newVersion) {
    if (!banner_) {
        banner_ = new QFrame(&bannerPanel_);
        banner_->setObjectName("pnlUpgrade");
        auto* layout = new QHBoxLayout(banner_);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* text = new QLabel(Tr("lang.lblupgrade", "A new version of Quorvane is available. "), banner_);
        text->setWordWrap(true);
        auto* upgrade = TAppGuiHelper::LinkLabel("lblUpgradeNow", Tr("lang.lblupgradenow", "Upgrade now!"), banner_);
        auto* close = TAppGuiHelper::LinkLabel("lblUpdateCloseBtn", Tr("lang.lblupdateclosebtn", "close"), banner_);
        layout->addWidget(text, 1);
        layout->addWidget(upgrade);
        layout->addWidget(close);
        connect(upgrade, &QLabel::linkActivated, this, [] { TAppGuiHelper::OpenWebPage("/download"); });
        connect(close, &QLabel::linkActivated, banner_, &QWidget::hide);
        // At the foot of the left panel, below the method panel's quick-add buttons.
        bannerPanel_.layout()->addWidget(banner_);
    }
    if (!newVersion.isEmpty())
        banner_->findChild<QLabel*>("lblUpgradeNow")->setToolTip(VersionText() + " -> " + newVersion);
    banner_->show();
}

} // namespace qorv
