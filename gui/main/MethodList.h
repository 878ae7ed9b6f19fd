// The main window's renaming methods as the method panel shows them: each method with its hosting panel,
// title bar and editor frame (TMethodUI), and the ordered list of them (TMethodList), whose order is the run
// order and the order of the panels on screen.
#pragma once

#include "gui/dialogs/MethodFrame.h"
#include "gui/dialogs/MethodHeaderFrame.h"
#include "methods/BatchMethod.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace qorv {

class TMethodUI;

// What the title bars and editor frames report to the window that lists them.
struct TMethodListEvents {
    std::function<void(TMethodUI&)> TitleClick;
    std::function<void(TMethodUI&)> DeleteClick;
    std::function<void()> Change;
};

class TMethodUI {
public:
    // Makes the hosting panel in `container` (not yet placed in its layout), the title bar and the editor frame
    // of `method`; collapsed. A kind without an editor raises "Unknown batch method: " and creates nothing.
    TMethodUI(QWidget* container, std::unique_ptr<TBatchMethod> method, const TMethodListEvents& events);
    // The panel and its frames are released after the current event, since the event may come from them.
    ~TMethodUI();
    TMethodUI(const TMethodUI&) = delete;
    TMethodUI& operator=(const TMethodUI&) = delete;

    TBatchMethod& Method() const { return *method_; }
    TMethodHeaderFrame* HeaderFrame() const { return header_; }
    TMethodFrame* EditorFrame() const { return editor_; }
    QWidget* Panel() const { return panel_; }

    bool Expanded() const { return expanded_; }
    bool IsCollapsed() const { return !expanded_; }
    void SetExpanded(bool value);
    void Expand() { SetExpanded(true); }
    int Index() const { return index_; }
    void SetIndex(int value);
    // Repaints the title bar after a theme change.
    void RefreshColors();

private:
    std::unique_ptr<TBatchMethod> method_;
    QPointer<QWidget> panel_;
    TMethodHeaderFrame* header_ = nullptr;
    TMethodFrame* editor_ = nullptr;
    bool expanded_ = false;
    int index_ = 0;
};

class TMethodList {
public:
    TMethodList() = default;
    ~TMethodList();
    TMethodList(const TMethodList&) = delete;
    TMethodList& operator=(const TMethodList&) = delete;

    // The widget the panels stand in, one below the other in its vertical layout (which may end in a stretch).
    void SetContainer(QWidget* container);
    QWidget* Container() const { return container_; }
    TMethodListEvents Events;

    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    TMethodUI& At(int index) const { return *entries_.at(static_cast<std::size_t>(index)); }
    int IndexOf(const TMethodUI& entry) const;
    // The methods in run order.
    std::vector<TBatchMethod*> Methods() const;

    // Inserts `method` at `position` (clamped to the list) and places its panel there. Raises
    // "Container is not assigned" before a container is set.
    TMethodUI& AddMethod(std::unique_ptr<TBatchMethod> method, int position);
    // Moves an entry and its panel; a position outside the list raises std::out_of_range and changes nothing.
    void Move(int from, int to);
    // Removes one entry; its controls go after the current event.
    std::unique_ptr<TMethodUI> Take(int index);
    // Stores each method's settings as the defaults of its kind (so the last one of a kind wins), saves the
    // settings when there was any method, and empties the list.
    void ClearAll();

    int ActiveCount() const;
    void RefreshAll();
    // Counts the methods of each kind into their frames, then recomputes every title.
    void UpdateHeaders();
    // The first expanded entry, or -1.
    int GetSelectedIndex() const;

private:
    QVBoxLayout* Layout() const;

    QWidget* container_ = nullptr;
    std::vector<std::unique_ptr<TMethodUI>> entries_;
};

} // namespace qorv
