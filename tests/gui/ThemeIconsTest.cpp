// The images on buttons and menu entries where the platform names no icon theme (this test runs offscreen,
// which names none): every image the program asks for is there, and reads in the light and the dark look.
#include "gui/main/ThemeIcons.h"

#include "core/Config.h"
#include "gui/core/CommandRegistry.h"
#include "gui/core/ThemeColors.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/FolderPanel.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

using namespace qorv;

namespace {

// The lightness of the most opaque pixels of an icon drawn at 16 pixels: what the eye reads as its colour.
int InkLightness(const QIcon& icon) {
    const QImage image = icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
    long sum = 0, count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 200) continue;
            sum += pixel.lightness();
            ++count;
        }
    return count ? int(sum / count) : -1;
}

void UseLook(const char* mode) {
    TAppGuiHelper::SetColorModeAtStart(mode);
    TAppGuiHelper::InitThemeColors();
}

} // namespace

class ThemeIconsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { UseLook("light"); }

    void theProgramPicksAnInstalledThemeWhenThePlatformNamesNone() {
        QVERIFY(TThemeIcons::OwnTheme());
        QVERIFY(!QIcon::themeName().isEmpty());
        QVERIFY(QIcon::themeName() != QLatin1String("hicolor"));
    }

    void everyGlyphAndCommandImageIsThereInBothLooks() {
        QWidget widget;
        for (const char* look : {"light", "dark"}) {
            UseLook(look);
            // The images the windows put on buttons by number.
            for (int index : {26, 42, 43, 44, 54, 59, 66, 72}) {
                const QIcon icon = TAppGuiHelper::Glyph(index, &widget);
                QVERIFY2(!icon.pixmap(16).isNull(), qPrintable(QStringLiteral("glyph %1, %2").arg(index).arg(look)));
            }
            for (const TCommandInfo& command : MainWindowCommands().All()) {
                if (command.IconName.isEmpty()) continue;
                QVERIFY2(!TThemeIcons::ThemeIcon(command.IconName).pixmap(16).isNull(),
                         qPrintable(command.IconName + ", " + look));
            }
        }
        QVERIFY(TAppGuiHelper::Glyph(9999, &widget).isNull());
        QVERIFY(TThemeIcons::ThemeIcon("no-such-icon-anywhere").isNull());
    }

    // One-colour images take the text colour of the look: dark ink on light grey, light ink on dark grey.
    void symbolicImagesFollowTheLook() {
        for (const QString& name : {QStringLiteral("edit-undo"), QStringLiteral("document-import")}) {
            UseLook("light");
            const QIcon icon = TThemeIcons::ThemeIcon(name);
            const int light = InkLightness(icon);
            QVERIFY2(light >= 0 && light < 100, qPrintable(name));
            UseLook("dark");
            // The same icon object: it follows a switch of the look made after it was given to a button.
            const int dark = InkLightness(icon);
            QVERIFY2(dark > 150, qPrintable(name));
            QVERIFY(InkLightness(TThemeIcons::ThemeIcon(name)) > 150);
        }
    }

    // What the screenshots show: no button of the tool panels, the method panel's list row or the folder
    // panel's tool bar is left with its caption only.
    void everyToolButtonOfTheMainWindowHasAnImage() {
        test::ResetMainWindowSettings();
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        QStringList bare;
        const auto check = [&bare](const QToolButton* button) {
            if (button->icon().isNull() || button->icon().pixmap(16).isNull()) bare << button->objectName();
        };
        // A folded group's drop-down shows the group's title, as the small menu's drop-downs do.
        for (QToolButton* button : window->findChild<QWidget*>("pnlListMenuScrollBox")->findChildren<QToolButton*>())
            if (!button->objectName().endsWith("Folded")) check(button);
        for (const TCommandInfo& command : MainWindowCommands().All())
            if (!command.IconName.isEmpty() && window->Action(command.Id)->icon().isNull()) bare << command.Id;
        for (const char* name : {"mniBatchMethodsLoad", "mniBatchMethodsSave"})
            if (auto* button = window->findChild<QToolButton*>(name)) check(button);
        for (QToolBar* bar : window->FolderPanel().findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (!action->isSeparator() && action->icon().isNull()) bare << action->objectName();
        QVERIFY2(bare.isEmpty(), qPrintable(bare.join(", ")));
    }
};

QORV_GUI_TEST_MAIN(ThemeIconsTest)
#include "ThemeIconsTest.moc"
