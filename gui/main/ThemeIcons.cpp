#include "gui/main/ThemeIcons.h"

#include "gui/core/ThemeColors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QStandardPaths>

#include <utility>

// The program's images are in a static library: nothing would pull their resource into the program.
static void LoadOwnIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace qorv {

namespace {

// Themes that hold the freedesktop names the program uses, in the order tried when the platform names none.
const char* const kOwnThemes[] = {"Adwaita", "breeze", "Papirus"};
const QString kSymbolicSuffix = QStringLiteral("-symbolic");
const QString kOwnIconFolder = QStringLiteral(":/qorv/icons/");

bool ownTheme = false;

bool ThemeInstalled(const QString& name) {
    for (const QString& folder : QIcon::themeSearchPaths())
        if (QFile::exists(folder + '/' + name + "/index.theme")) return true;
    return false;
}

// Draws a one-colour icon in the palette's text colour for the mode, read when it is drawn, so that the icon
// follows a change between the light and the dark look.
class TTintedIconEngine final : public QIconEngine {
public:
    explicit TTintedIconEngine(QIcon shape) : shape_(std::move(shape)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap = shape_.pixmap(size, QIcon::Normal, state);
        if (pixmap.isNull()) return pixmap;
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), ColorFor(mode));
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override {
        return shape_.actualSize(size, QIcon::Normal, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State state) override {
        return shape_.availableSizes(QIcon::Normal, state);
    }
    QString iconName() override { return shape_.name(); }
    bool isNull() override { return shape_.isNull(); }
    QString key() const override { return QStringLiteral("qorv-tinted"); }
    QIconEngine* clone() const override { return new TTintedIconEngine(shape_); }

private:
    static QColor ColorFor(QIcon::Mode mode) {
        const QPalette palette = QApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::ButtonText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        default:
            return palette.color(QPalette::Active, QPalette::ButtonText);
        }
    }

    QIcon shape_;
};

QIcon Tinted(const QIcon& shape) {
    return QIcon(new TTintedIconEngine(shape));
}

// The symbolic variant the theme really holds: Qt answers a missing "-symbolic" name with the coloured icon.
QIcon SymbolicThemeIcon(const QString& name) {
    const QIcon icon = QIcon::fromTheme(name + kSymbolicSuffix);
    if (icon.isNull() || !icon.name().endsWith(kSymbolicSuffix)) return {};
    return Tinted(icon);
}

} // namespace

void TThemeIcons::Init() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadOwnIcons();
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir::cleanPath(folder + "/icons");
        if (!paths.contains(icons) && QDir(icons).exists()) paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);

    const QString platformTheme = QIcon::themeName();
    // "hicolor" is only the common base of all themes: it holds application icons, no command images.
    const bool platformHasTheme = !platformTheme.isEmpty() && platformTheme != QLatin1String("hicolor") &&
                                  ThemeInstalled(platformTheme);
    for (const char* candidate : kOwnThemes) {
        const QString name = QLatin1String(candidate);
        if (!ThemeInstalled(name)) continue;
        if (platformHasTheme) {
            // Fills in for the desktop theme's missing names when that theme inherits from no other.
            QIcon::setFallbackThemeName(name);
        } else {
            QIcon::setThemeName(name);
            ownTheme = true;
        }
        break;
    }
}

bool TThemeIcons::OwnTheme() {
    Init();
    return ownTheme;
}

QIcon TThemeIcons::OwnIcon(const QString& name) {
    const QString file = kOwnIconFolder + name + ".svg";
    if (!QFile::exists(file)) return {};
    return Tinted(QIcon(file));
}

QIcon TThemeIcons::ThemeIcon(const QString& name) {
    Init();
    if (name.isEmpty()) return {};
    const bool symbolicFirst = ownTheme || ThemeColors().Dark;
    if (!symbolicFirst && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    if (QIcon symbolic = SymbolicThemeIcon(name); !symbolic.isNull()) return symbolic;
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return OwnIcon(name);
}

} // namespace qorv
