// The base of every method editor frame. A frame shows one method's settings and writes each user edit straight
// back into the method, then emits changed().
#pragma once

#include "methods/BatchMethod.h"

#include <nlohmann/json_fwd.hpp>

#include <QFrame>
#include <QString>

#include <functional>

class QToolButton;

namespace qorv {

class TBatchList;

class TMethodFrame : public QFrame {
    Q_OBJECT

public:
    // The frame edits `method`, which it does not own and which outlives it.
    TMethodFrame(TBatchMethod& method, QWidget* parent);

    TBatchMethod& Method() const { return method_; }

    // The short text of the settings for the title bar.
    virtual QString GetSummary() const = 0;
    // How many methods of this frame's kind are listed. One count per kind, shared by every frame of it.
    virtual void SetKindCount(int count);
    virtual int GetKindCount() const;
    // Refreshes hint texts that depend on state outside the frame.
    virtual void UpdateHints() {}
    // Re-applies colours that the frame chose itself, after a theme change.
    virtual void RefreshColors() { update(); }

    // The main window's current item list, which some frames read (populating a list, the script console);
    // null when no main window has registered one.
    static TBatchList* CurrentItems();
    static void SetCurrentItemsSource(std::function<TBatchList*()> source);

signals:
    // A user edit has been written into the method.
    void changed();
    // The condition dialog changed the method's condition; changed() follows.
    void conditionChanged();

protected:
    // Set while the frame copies the method into its controls: control signals then write nothing back.
    class TLoadingScope {
    public:
        explicit TLoadingScope(TMethodFrame& frame) : frame_(frame) { frame_.Loading = true; }
        ~TLoadingScope() { frame_.Loading = false; }
        TLoadingScope(const TLoadingScope&) = delete;
        TLoadingScope& operator=(const TLoadingScope&) = delete;

    private:
        TMethodFrame& frame_;
    };

    // The method's settings as the frame edits them: a copy, written back through WriteSettings.
    nlohmann::ordered_json Settings() const;
    // Loads `settings` into the method through the method's own reader. A setting the method refuses leaves the
    // method as it was and returns the method's message; an accepted one returns an empty text.
    QString WriteSettings(const nlohmann::ordered_json& settings);
    // Emits changed() unless the frame is loading.
    void NotifyChanged();

    // The "{if}" button: opens the condition dialog, tells of an accepted change and marks the button again
    // from the condition (a click toggles it whatever the dialog's answer).
    QToolButton* MakeConditionButton();
    void MarkConditionButton();

    bool Loading = false;

private:
    void ConditionButtonClicked();

    TBatchMethod& method_;
    QToolButton* conditionButton_ = nullptr;
};

} // namespace qorv
