#include "gui/core/ListGuard.h"

#include <QTimer>

#include <utility>

namespace qorv {

TListGuard::TRun::TRun(TListGuard& guard, bool testOnly) : guard_(guard), previous_(guard.run_) {
    guard_.run_ = testOnly ? kTestRun : kRealRun;
}

TListGuard::TRun::~TRun() {
    guard_.run_ = previous_;
    if (guard_.run_ == kNoRun && !guard_.waiting_.empty()) guard_.ScheduleWaiting();
}

bool TListGuard::Admit(std::function<void()> change, TDuringRealRun duringRealRun) {
    return Wait(std::move(change), duringRealRun, false);
}

bool TListGuard::AdmitStart(std::function<void()> start) {
    return Wait(std::move(start), TDuringRealRun::Refused, true);
}

bool TListGuard::Wait(std::function<void()> change, TDuringRealRun duringRealRun, bool fromEventLoop) {
    if (ownChanges_ > 0) return true;
    // A waiting change being made passes, and so do the changes it makes in its turn (an add's analysis).
    if (run_ == kNoRun && (waiting_.empty() || making_)) return true;
    if (run_ == kRealRun && duringRealRun == TDuringRealRun::Refused) return false;
    waiting_.push_back({std::move(change), fromEventLoop});
    if (run_ == kNoRun) ScheduleWaiting();
    return false;
}

void TListGuard::ScheduleWaiting() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        MakeWaiting(true);
    });
}

void TListGuard::MakeWaitingChanges() {
    MakeWaiting(false);
}

void TListGuard::MakeWaiting(bool fromEventLoop) {
    // A change that lets events through (an add) may start this again; the loop below goes on with the rest.
    if (making_) return;
    making_ = true;
    // A change may start a run (the test after it); the changes that came during that run are made after it.
    while (!waiting_.empty() && run_ == kNoRun) {
        // A start, and what came after it, wait for the event loop.
        if (waiting_.front().FromEventLoop && !fromEventLoop) {
            ScheduleWaiting();
            break;
        }
        std::function<void()> change = std::move(waiting_.front().Change);
        waiting_.pop_front();
        change();
        emit waitingChangeMade();
    }
    making_ = false;
}

} // namespace qorv
