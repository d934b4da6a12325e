/*
 * Checks the icons that menus and toolbars look up by freedesktop name. Every name in
 * kBundledNames must be bundled at exactly 16, 22 and 32 pixels. themeIcon must prefer the desktop
 * theme and fall back to the bundled set for names the theme lacks. The theme test writes a tiny
 * icon theme into a scratch folder and points Qt's global theme search at it. It restores those
 * global settings at the end because they are shared with every later test in the process.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "gui/common/ThemeIcon.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The freedesktop names the menus and toolbars ask for.
const char *const kBundledNames[] = {"document-open",
                                     "list-add",
                                     "list-remove",
                                     "edit-delete",
                                     "edit-clear",
                                     "application-exit",
                                     "document-properties",
                                     "dialog-information",
                                     "x-office-calendar",
                                     "text-x-generic",
                                     "accessories-text-editor",
                                     "preferences-system",
                                     "preferences-desktop",
                                     "preferences-desktop-multimedia",
                                     "folder",
                                     "folder-open",
                                     "folder-new",
                                     "document-new",
                                     "help-browser",
                                     "help-about",
                                     "internet-web-browser",
                                     "go-up",
                                     "go-down",
                                     "go-top",
                                     "go-bottom",
                                     "media-playback-start",
                                     "media-playback-pause",
                                     "media-playback-stop",
                                     "edit-select-all",
                                     "video-x-generic",
                                     "camera-video",
                                     "audio-input-microphone",
                                     "media-optical",
                                     "applications-multimedia",
                                     "edit-cut",
                                     "edit-paste",
                                     "emblem-system"};

} // namespace

TEST(ThemeIcon, EveryNameIsBundledAtThreeSizes)
{
    for (const char *name : kBundledNames) {
        const QIcon icon = bundledIcon(QLatin1String(name));
        // The list comparison is ordered, so the sizes must come in this order and no other size
        // may be present.
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {22, 22}, {32, 32}})) << name;
    }
    // A name that is not bundled gives a null icon rather than a placeholder.
    EXPECT_TRUE(bundledIcon("no-such-icon").isNull());
}

TEST(ThemeIcon, TheDesktopThemeComesFirst)
{
    // A theme with one red 48x48 "document-open" and nothing else.
    const QString root = test::scratchDir();
    // The folder must match the Directories entry of index.theme, relative to the theme's own
    // folder under root.
    const QString folder = root + "/redtheme/48x48/actions";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile index(root + "/redtheme/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // Declares the theme's single directory as holding fixed 48-pixel action icons.
    index.write("[Icon Theme]\nName=redtheme\nDirectories=48x48/actions\n\n"
                "[48x48/actions]\nSize=48\nContext=Actions\nType=Fixed\n");
    index.close();
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder + "/document-open.png"));

    // Every ASSERT comes before these global settings change, and the checks that follow are
    // EXPECTs, which do not return, so the restore at the end always runs.
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedName = QIcon::themeName();
    const QString savedFallback = QIcon::fallbackThemeName();
    // With root as the only search path, the red theme is the only desktop theme the lookup can
    // find.
    QIcon::setThemeSearchPaths({root});
    QIcon::setThemeName("redtheme");
    QIcon::setFallbackThemeName("redtheme");

    // The centre pixel being red shows that the theme's icon won over the bundled one.
    const QImage fromTheme = themeIcon("document-open").pixmap(48, 48).toImage();
    EXPECT_EQ(QColor(fromTheme.pixel(24, 24)), QColor(Qt::red));
    // A name the theme lacks comes from the bundled set.
    const QIcon fallback = themeIcon("go-up");
    EXPECT_FALSE(fallback.isNull());
    // The 22-pixel size exists only in the bundled set, since the theme offers nothing but 48
    // pixels.
    EXPECT_TRUE(fallback.availableSizes().contains(QSize(22, 22)));

    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedName);
    QIcon::setFallbackThemeName(savedFallback);
}
