// The command palette above the item list: a search field that widens, on focus or Ctrl+P, into a list of every
// command of the window's menus and buttons, found by typing some of its letters in order.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;

namespace qorv {

class TCommandPalette;
class TMethodPanel;

class TCommandPaletteBar final : public QWidget {
    Q_OBJECT

public:
    // Where the palette's commands come from; read once, by Fill, after every menu and caption exists.
    struct TSources {
        // The action of a command of the registry (gui/core/CommandRegistry) by its id.
        std::function<QAction*(const QString& id)> Action;
        // The tool strip's collapsed menu: a button with a menu offers its entries, one without (the name
        // collision rule) its own click.
        QWidget* SmallMenu = nullptr;
        // The left panel's page buttons, offered under "Show" by their captions.
        std::vector<QToolButton*> PageButtons;
        QMenu* ListPopup = nullptr;
        TMethodPanel* Methods = nullptr;
        QToolButton* LoadMethodsButton = nullptr;
        QToolButton* SaveMethodsButton = nullptr;
        std::function<void(const QString& fileName)> OpenRecentMethodList;
    };

    // The drop-down list lies in `window` over the grid. Ctrl+P is a shortcut of `window`.
    TCommandPaletteBar(QWidget& window, QWidget* parent);
    ~TCommandPaletteBar() override;

    // The widget that takes the focus when a command runs or Escape is pressed (the grid, made after the bar).
    void SetFocusAfter(QWidget& widget) { focusAfter_ = &widget; }
    // Gathers the commands and the recently used ones from the settings.
    void Fill(const TSources& sources);
    TCommandPalette& Commands() const { return *palette_; }
    QLineEdit* Edit() const { return edit_; }
    QListWidget* List() const { return list_; }

    // Widens the field and shows the list below it.
    void Open();
    // The list's lines for the field's text, the first selected.
    void FillLines();
    // Runs the command of the selected line; false when the line names none.
    bool RunLine();
    // Narrows the field and hides the list, unless one of them has the focus again.
    void Collapse();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddMenu(const QString& prefix, const QMenu& menu, const QList<const QAction*>& excluded,
                 const QStringList& toggles);
    bool EditKeyPressed(int key);

    QWidget& window_;
    QWidget* focusAfter_ = nullptr;
    std::unique_ptr<TCommandPalette> palette_;
    QToolButton* button_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QListWidget* list_ = nullptr;
    QTimer exitTimer_;
};

} // namespace qorv
