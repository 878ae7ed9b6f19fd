// What the windows around a real run share: keys held down that must not act in them, and the lists of items
// they report.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>

class QFontMetrics;
class QKeyEvent;
class QTreeWidget;
class QWidget;
class QWindow;

namespace qorv {

// Keeps a key held down from acting in a window: Return, Enter, Space and Escape press its buttons only when
// pressed after the window appeared and let go again, as a deliberate press is. A key held since before
// (the command that opened the window) or held on reaches the window as automatic repeats, and an X server
// sends many of those as a plain release and press at one and the same time, which Qt does not always flag
// as repeats; so a key acts at its release, once no press has followed at the same time, and only when
// nothing was repeated since its own press. The guard watches the window's platform window, where every key
// arrives once and before any widget sees it. Owned by `window`.
class THeldKeyGuard final : public QObject {
public:
    explicit THeldKeyGuard(QWidget* window);

    // While on, the window takes no key but Escape (a run at work may only be stopped).
    void SetEscapeOnly(bool on) { escapeOnly_ = on; }
    // True while a release waits to be known as no half of a repeat; the key acts, or not, once this is over.
    bool Settling() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TButtonKey { Return, Enter, Space, Escape, ButtonKeyCount };
    struct TKeyState {
        bool Down = false;          // pressed after the window appeared, not let go yet
        bool Held = false;          // repeated since that press: the press does not count
        unsigned long Released = 0; // time of the key's last release, 0 while none came
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        QTimer Settle; // runs from a release until it is known not to be half of a repeat
    };

    void Watch();
    void Reset();
    // True when the key event is to be dropped.
    bool Drop(const QKeyEvent& key);
    // The press of `index` is over and counts: the window gets it now.
    void Deliver(int index);

    QWidget* window_;
    QPointer<QWindow> watched_;
    std::array<TKeyState, ButtonKeyCount> keys_;
    bool escapeOnly_ = false;
    bool delivering_ = false;
};

// A read-only list of whole rows under `headers`, one row per reported item, its first column a path. That
// column gets the room the other columns' texts leave, but at least half the list and no more than its paths
// need, until the user sizes a column; a path too long for it loses the middle of its folder, never its name.
QTreeWidget* MakeReportList(QWidget* parent, const QStringList& headers);

// `path` as it fits into `width` pixels: whole when it fits, else its folder shortened in the middle ("/home/…/
// photos/a.jpg"); a name alone too long loses its own middle, so that its extension still shows.
QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width);

} // namespace qorv
