#include "gui/main/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace qorv {

namespace {

// The controls whose value the wheel turns. A scroll bar moves the panel itself.
bool TurnsByWheel(const QWidget& widget) {
    if (qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget)) return true;
    return qobject_cast<const QAbstractSlider*>(&widget) && !qobject_cast<const QScrollBar*>(&widget);
}

bool InScrollingPanel(const QWidget& widget) {
    for (const QWidget* outer = widget.parentWidget(); outer;
         outer = outer->isWindow() ? nullptr : outer->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(outer)) return true;
    return false;
}

// One filter on the application sees every widget's events before the widget does. The toolkit hands the wheel to
// any such control under the pointer and, by their focus policy, the keyboard focus with it, so turning the wheel
// over a panel changed the settings the pointer passed (and the automatic test renamed by them). Without the wheel
// in their focus policy the controls stay unfocused until clicked or tabbed into; an unfocused one inside a
// scrolling panel lets the wheel pass to its parents, up to the panel, which scrolls.
class TWheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Polish && type != QEvent::Wheel) || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!TurnsByWheel(*widget)) return false;
        if (type == QEvent::Polish) {
            if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (widget->hasFocus() || !InScrollingPanel(*widget)) return false;
        // Ignored, the wheel goes on to the parent, as from any widget that has no use for it.
        event->ignore();
        return true;
    }
};

} // namespace

void InstallWheelGuard() {
    // Goes with the application object.
    static QPointer<QObject> guard;
    if (guard) return;
    guard = new TWheelGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace qorv
