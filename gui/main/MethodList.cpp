/*
 * Builds and keeps the method panel's entries. Each TMethodUI makes a hosting panel with a title
 * bar above a hidden editor frame, and passes their clicks and changes to the list's event
 * callbacks. TMethodList keeps the entries in a vector whose order always matches the order of the
 * panels in the container's vertical layout. SetContainer must be called before AddMethod, and
 * Layout throws if the container's layout is not a QVBoxLayout.
 */
#include "gui/main/MethodList.h"

#include "core/Config.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/MethodFrameFactory.h"

#include <nlohmann/json.hpp>

#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace qorv {

// ---- TMethodUI

TMethodUI::TMethodUI(QWidget* container, std::unique_ptr<TBatchMethod> method, const TMethodListEvents& events)
    : method_(std::move(method)) {
    // The panel stays under the unique_ptr while the frames are built, so an exception from
    // CreateMethodFrame deletes it; release hands it over to its Qt parent only once construction
    // has succeeded.
    auto panel = std::make_unique<QWidget>(container);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    header_ = new TMethodHeaderFrame(panel.get());
    editor_ = CreateMethodFrame(*method_, panel.get());
    header_->SetEditorFrame(editor_);
    header_->SetMethod(method_.get());
    layout->addWidget(header_);
    layout->addWidget(editor_);
    editor_->hide();
    AddInsertTagToEditMenus(editor_);
    LetListsShrink(editor_);
    panel_ = panel.release();

    // The handlers capture this, but the panel outlives the entry, so the destructor disconnects
    // both frames before any handler could reach a freed entry.
    QObject::connect(header_, &TMethodHeaderFrame::titleClicked, panel_, [this, events] {
        if (events.TitleClick) events.TitleClick(*this);
    });
    QObject::connect(header_, &TMethodHeaderFrame::deleteClicked, panel_, [this, events] {
        if (events.DeleteClick) events.DeleteClick(*this);
    });
    const auto forward = [events] {
        if (events.Change) events.Change();
    };
    QObject::connect(header_, &TMethodHeaderFrame::changed, panel_, forward);
    QObject::connect(editor_, &TMethodFrame::changed, panel_, forward);
}

TMethodUI::~TMethodUI() {
    // panel_ is a QPointer and reads null when the panel has already been deleted with its
    // container; there is then nothing to tear down.
    if (!panel_) return;
    // The frames hold the method without owning it and may still be inside one of their handlers: the method
    // lives until the panel that holds them is gone.
    header_->disconnect();
    editor_->disconnect();
    // The method moves into a lambda held by the panel's destroyed connection, so it is freed only
    // when the deferred deletion of the panel runs.
    std::shared_ptr<TBatchMethod> keep(std::move(method_));
    QObject::connect(panel_, &QObject::destroyed, [keep] {});
    panel_->hide();
    if (QWidget* container = panel_->parentWidget(); container && container->layout())
        container->layout()->removeWidget(panel_);
    panel_->deleteLater();
}

void TMethodUI::SetExpanded(bool value) {
    expanded_ = value;
    header_->SetExpanded(value);
    editor_->setVisible(value);
}

void TMethodUI::SetIndex(int value) {
    index_ = value;
    header_->SetIndex(value);
}

void TMethodUI::RefreshColors() {
    header_->update();
    editor_->RefreshColors();
}

// ---- TMethodList

TMethodList::~TMethodList() = default;

void TMethodList::SetContainer(QWidget* container) {
    container_ = container;
}

QVBoxLayout* TMethodList::Layout() const {
    auto* layout = qobject_cast<QVBoxLayout*>(container_->layout());
    if (!layout) throw std::logic_error("The method container has no vertical layout");
    return layout;
}

int TMethodList::IndexOf(const TMethodUI& entry) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get() == &entry) return static_cast<int>(i);
    return -1;
}

std::vector<TBatchMethod*> TMethodList::Methods() const {
    std::vector<TBatchMethod*> methods;
    methods.reserve(entries_.size());
    for (const auto& entry : entries_)
        methods.push_back(&entry->Method());
    return methods;
}

TMethodUI& TMethodList::AddMethod(std::unique_ptr<TBatchMethod> method, int position) {
    if (!container_) throw std::logic_error("Container is not assigned");
    if (!method) throw std::invalid_argument("No method to add");
    // With three entries, -1 becomes 0 and 9 becomes 3, the end, which in the layout comes before
    // any trailing stretch.
    position = std::clamp(position, 0, Count());
    auto entry = std::make_unique<TMethodUI>(container_, std::move(method), Events);
    Layout()->insertWidget(position, entry->Panel());
    // A title shows whether its method's condition is on.
    QObject::connect(entry->EditorFrame(), &TMethodFrame::conditionChanged, entry->Panel(),
                     [this] { UpdateHeaders(); });
    // The entry joins the vector at the same index its panel took in the layout, so vector and
    // layout positions stay in step.
    entries_.insert(entries_.begin() + position, std::move(entry));
    return *entries_[static_cast<std::size_t>(position)];
}

void TMethodList::Move(int from, int to) {
    // Both indices are checked against the current count; with three entries, Move(0, 2) takes the
    // first entry and makes it the last.
    if (from < 0 || from >= Count() || to < 0 || to >= Count()) throw std::out_of_range("List index out of bounds");
    if (from == to) return;
    auto entry = std::move(entries_[static_cast<std::size_t>(from)]);
    entries_.erase(entries_.begin() + from);
    QWidget* panel = entry->Panel();
    entries_.insert(entries_.begin() + to, std::move(entry));
    Layout()->removeWidget(panel);
    Layout()->insertWidget(to, panel);
}

// The layout is not touched here; it loses the panel when the returned entry is destroyed.
std::unique_ptr<TMethodUI> TMethodList::Take(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
    auto entry = std::move(entries_[static_cast<std::size_t>(index)]);
    entries_.erase(entries_.begin() + index);
    return entry;
}

void TMethodList::ClearAll() {
    const bool any = !entries_.empty();
    // Each method's settings overwrite the defaults of its kind, so the last entry of a kind wins.
    for (const auto& entry : entries_)
        Config().SetMethodDefaults(entry->Method().GetMethodName(), entry->Method().SaveToJSON());
    entries_.clear();
    // Settings are written only when at least one method was stored.
    if (any) Config().Save();
}

int TMethodList::ActiveCount() const {
    int count = 0;
    for (const auto& entry : entries_)
        if (entry->Method().Active) ++count;
    return count;
}

void TMethodList::RefreshAll() {
    for (const auto& entry : entries_)
        entry->RefreshColors();
}

void TMethodList::UpdateHeaders() {
    // Every count is zeroed before any is raised, and the captions are recomputed only after all
    // counts have been set.
    for (const auto& entry : entries_)
        entry->EditorFrame()->SetKindCount(0);
    for (const auto& entry : entries_)
        entry->EditorFrame()->SetKindCount(entry->EditorFrame()->GetKindCount() + 1);
    for (const auto& entry : entries_)
        entry->HeaderFrame()->UpdateCaption();
}

int TMethodList::GetSelectedIndex() const {
    // Only the first expanded entry is reported, even when several are expanded.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->Expanded()) return static_cast<int>(i);
    return -1;
}

} // namespace qorv
