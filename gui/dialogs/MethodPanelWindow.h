// A larger modal window for the list-like method editors: a second frame edits a copy of the method there, and
// OK copies the result back.
#pragma once

#include "gui/dialogs/MethodFrame.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

namespace qorv {

class TMethodPanelWnd final : public QDialog {
    Q_OBJECT

public:
    explicit TMethodPanelWnd(QWidget* owner);

    // Hosts `frame` (the window takes it over) so that it fills the window above the buttons.
    void SetFrame(TMethodFrame* frame);
    TMethodFrame* Frame() const { return frame_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* client_ = nullptr;
    TMethodFrame* frame_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows `frame`'s method in the window: a fresh method of the same kind gets a copy of the settings and a second
// frame made by `makeCopy` (already switched to its in-window look); after OK the settings are copied back and
// `reload` refreshes `frame`. Returns whether the method's settings changed.
bool EditInMethodPanelWindow(TMethodFrame& frame, const std::function<TMethodFrame*(TBatchMethod&)>& makeCopy,
                             const std::function<void()>& reload);

// The same for a frame class with a (method, parent) constructor, SetShownInWindow and LoadMethod.
template <class TFrame> bool ShowInMethodPanelWindow(TFrame& frame) {
    return EditInMethodPanelWindow(
        frame,
        [](TBatchMethod& copy) {
            auto* second = new TFrame(copy, nullptr);
            second->SetShownInWindow(true);
            return second;
        },
        [&frame] { frame.LoadMethod(); });
}

// The flat "Show in window" button of a frame that can open the window.
QToolButton* MakeShowInWindowButton(QWidget* parent);

} // namespace qorv
