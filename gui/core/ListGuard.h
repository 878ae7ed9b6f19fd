// The item list under a run. A run holds pointers to the items it set out with from its start to its end, and
// the desktop runner lets events through meanwhile (the status text of a test run, the progress window and its
// Stop during a real run): a click, a key, a hand-over or a drop handled then would free, reorder or uncheck
// items the run still reads. Every command that changes the list, or which list is shown, asks this guard
// first, and the run controller tells it when runs start and end.
#pragma once

#include <QObject>

#include <deque>
#include <functional>

namespace qorv {

class TListGuard final : public QObject {
    Q_OBJECT

public:
    // What a change does while a real run goes on. A test run is over in moments and takes no input while its
    // methods work, so every change waits for it, as the user's click would have waited for a busy window.
    enum class TDuringRealRun {
        // Refused: the window takes no input until the run is over (its list, menus and tools are disabled), so
        // a command that still arrives (a shortcut, a command of the palette) is dropped as a click on a
        // disabled button is.
        Refused,
        // Done once the run is over: items handed in from outside the window (another start, a drop, the
        // progress window's list).
        Waits,
    };

    // Marks one run from its start to its end. The changes that waited are made by MakeWaitingChanges once the
    // run is over, else from the event loop, in the order they came.
    class TRun {
    public:
        TRun(TListGuard& guard, bool testOnly);
        ~TRun();
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;

    private:
        TListGuard& guard_;
        int previous_;
    };

    // The run's own changes (the items a real run processed leave the list) pass while it lasts.
    class TRunsOwnChange {
    public:
        explicit TRunsOwnChange(TListGuard& guard) : guard_(guard) { ++guard_.ownChanges_; }
        ~TRunsOwnChange() { --guard_.ownChanges_; }
        TRunsOwnChange(const TRunsOwnChange&) = delete;
        TRunsOwnChange& operator=(const TRunsOwnChange&) = delete;

    private:
        TListGuard& guard_;
    };

    explicit TListGuard(QObject* parent = nullptr) : QObject(parent) {}

    // True when the change may be made now. Otherwise false, and `change` (which makes the same change again,
    // asking the guard anew) is kept to be made once the run is over, or dropped as `duringRealRun` says. A
    // change also waits behind changes that still wait, so that they are made in the order they came.
    bool Admit(std::function<void()> change, TDuringRealRun duringRealRun = TDuringRealRun::Refused);
    // What starting a real run asks (Start batch, whichever way it is given): it waits for a test run as a change
    // does and is refused during a real run. Once the test run is over it is made from the event loop, not inside
    // the call that ran the test run: that call goes on afterwards and may still use items the real run frees.
    bool AdmitStart(std::function<void()> start);
    // Makes the changes that waited, unless a run is going on (or they are being made already).
    void MakeWaitingChanges();
    // A run is going on.
    bool Busy() const { return run_ != kNoRun; }
    // Changes kept for the end of the run.
    int Waiting() const { return static_cast<int>(waiting_.size()); }

signals:
    // After each change that waited has been made: whoever shows what the list holds (its counts) looks again,
    // as the commands that asked counted the list before the change.
    void waitingChangeMade();

private:
    static constexpr int kNoRun = 0;
    static constexpr int kTestRun = 1;
    static constexpr int kRealRun = 2;

    struct TWaiting {
        std::function<void()> Change;
        bool FromEventLoop = false;
    };

    bool Wait(std::function<void()> change, TDuringRealRun duringRealRun, bool fromEventLoop);
    void ScheduleWaiting();
    void MakeWaiting(bool fromEventLoop);

    int run_ = kNoRun;
    int ownChanges_ = 0;
    bool making_ = false;
    bool scheduled_ = false;
    std::deque<TWaiting> waiting_;
};

} // namespace qorv
