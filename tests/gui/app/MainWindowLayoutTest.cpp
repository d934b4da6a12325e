/*
 * Checks the main window's geometry and colouring by opening a real MainWindow, after setting the
 * global appOptions() or an EditionProfile, and measuring named child widgets in window
 * coordinates. Expected sizes are written in twips and turned into pixels by px(), with a pixel or
 * so of tolerance for fractional results. The fixture deletes the settings file and the
 * application folder and resets the options before each test, so load() always reads an empty
 * store. open() puts the test's options back after load() has read that store. Widgets are found
 * by object name through child<>, so renaming one breaks these tests. dragResizer drives the
 * splitter bar with synthetic mouse events.
 */
#include "FindChild.h"
#include "QtPrinters.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/common/AppPaths.h"
#include "core/items/ItemsList.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"
#include "gui/app/MainWindow.h"
#include "gui/conversion/ConverterWindow.h"
#include "gui/items/ItemsGridView.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/scenarios/ScenarioEditorWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using test::child;

namespace {

// Twips to pixels without rounding, for comparisons with a pixel or two of tolerance.
double px(int twips) { return twips / 15.0; }

// A widget's rectangle in its window's coordinates.
QRect inWindow(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// Reads the palette colour for the widget's own background role, so it follows both a changed
// palette and a changed role; a texture brush is not seen here, only its colour.
QColor background(const QWidget *w) { return w->palette().color(w->backgroundRole()); }

// Tests in this fixture depend only on what they set themselves, because SetUp leaves no stored
// options or files from earlier tests.
class MainWindowLayoutTest : public ::testing::Test {
protected:
    // The file and the folder go first and the options are reset last, so nothing on disk can feed
    // old values back into the fresh options.
    void SetUp() override
    {
        QFile::remove(settingsFilePath());
        QDir(qm::appDir()).removeRecursively();
        appOptions() = AppOptions();
    }

    // A loaded, shown window with the options as they are set now and the size given in twips.
    std::unique_ptr<MainWindow> open(int widthTwips = 14205, int heightTwips = 7935,
                                     const EditionProfile &edition = editionProfile())
    {
        // Copied before the window exists, because load() rewrites appOptions() from the store.
        const AppOptions wanted = appOptions();
        auto w = std::make_unique<MainWindow>();
        w->load(); // reads the (empty) store: the options of the test go back in after it
        // The toPath that load() settles is kept over the test's value, so the list folder stays
        // the one the window opened with.
        const QString toPath = appOptions().toPath;
        appOptions() = wanted;
        appOptions().toPath = toPath;
        // The edition is set before applyOptions(), so the options are applied to the edition's
        // areas and switches.
        w->setEdition(edition);
        w->applyOptions(false);
        // The default 14205 x 7935 twips gives 947 x 529 pixels at 15 twips a pixel.
        w->resize(qRound(px(widthTwips)), qRound(px(heightTwips)));
        w->show();
        // Layout and show events are posted; without this flush the geometry read below would
        // still be the old one.
        test::flushPostedEvents();
        return w;
    }

    // Presses at the bar's centre, moves to targetX in target's coordinates at target's vertical
    // middle, and releases there. Each event is sent straight to the bar, so no real cursor or
    // window focus is needed.
    static void dragResizer(QWidget *resizer, const QWidget *target, int targetX)
    {
        const QPoint start(resizer->width() / 2, resizer->height() / 2);
        const QPoint end = target->mapToGlobal(QPoint(targetX, target->height() / 2));
        const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
            const QPoint local = resizer->mapFromGlobal(global);
            // Each event carries the bar-local, window and global positions. The release reports
            // no buttons still held, as a real release would.
            QMouseEvent e(type, local, resizer->mapTo(resizer->window(), local), global,
                          Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(resizer, &e);
        };
        send(QEvent::MouseButtonPress, resizer->mapToGlobal(start), Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::NoButton);
        test::flushPostedEvents();
    }

    // Collects the texts of any prompts the window shows; a test can check that it stays empty to
    // prove no message appeared.
    test::ScriptedPrompt prompt;
};

} // namespace

TEST_F(MainWindowLayoutTest, GridStarts160BelowTheTitleOrTheTopBand)
{
    for (bool title : {false, true}) {
        appOptions().displayTitle = title;
        auto w = open();
        const QRect band = inWindow(child<QWidget>(*w, "cToolbarHost1"));
        const QRect grid = inWindow(child<QWidget>(*w, "cGrid1"));
        const QRect bottom = inWindow(child<QWidget>(*w, "picButtom"));
        auto *titleBar = child<QWidget>(*w, "picTitle");
        // The band starts the window's content, under the menu bar.
        EXPECT_EQ(band.top(), inWindow(w->centralWidget()).top());
        EXPECT_NEAR(band.height(), px(600), 1);
        EXPECT_EQ(titleBar->isVisible(), title);
        if (title)
            EXPECT_EQ(inWindow(titleBar).top(), band.bottom() + 1);
        const double expectedTop = band.bottom() + 1 + (title ? px(375) : 0) + px(160);
        EXPECT_NEAR(grid.top(), expectedTop, 1.5) << "title " << title;
        // The bottom panel: 2415 high, just under the grid, as wide as grid and right panel.
        EXPECT_NEAR(bottom.height(), px(2415), 1);
        const QRect items = inWindow(child<QWidget>(*w, "picItems"));
        // 20 twips is about 1.33 px between the items area and the bottom panel.
        EXPECT_NEAR(bottom.top(), items.bottom() + 1 + px(20), 1.5);
        const QRect right = inWindow(child<QWidget>(*w, "PicControl"));
        EXPECT_EQ(bottom.left(), grid.left());
        EXPECT_EQ(bottom.right(), right.right());
        // The status bar starts below the bottom panel, with a pixel of overlap allowed.
        EXPECT_GT(w->statusBar()->geometry().top(), bottom.bottom() - 2);
    }
}

// The right panel is 3480 twips (232 px), 40 twips (about 2.67 px) right of the grid. With the
// player, the information grid starts 161 + 58.33 + 5.33 px below the panel's top (screen 2415,
// rows 875, gap 80 twips); without it, at the panel's top.
TEST_F(MainWindowLayoutTest, InformationGridFillsTheRightPanelFromItsTopWithoutThePlayer)
{
    for (bool player : {false, true}) {
        appOptions().displayPlayer = player;
        auto w = open();
        auto *panel = child<QWidget>(*w, "PicControl");
        const QRect right = inWindow(panel);
        const QRect info = inWindow(child<QWidget>(*w, "cGridInfo"));
        const QRect grid = inWindow(child<QWidget>(*w, "cGrid1"));
        EXPECT_NEAR(right.width(), px(3480), 1);
        EXPECT_EQ(right.top(), grid.top());
        EXPECT_NEAR(right.left(), grid.right() + 1 + px(40), 1.5);
        EXPECT_EQ(info.bottom(), right.bottom()) << "player " << player;
        auto *screen = child<QWidget>(*w, "picScreen");
        EXPECT_EQ(screen->isVisible(), player);
        if (player) {
            const QRect s = inWindow(screen);
            EXPECT_EQ(s.top(), right.top());
            EXPECT_NEAR(s.height(), px(2415), 1);
            // Under the screen the player's toolbar row (500) and slider row (375), then 80 to
            // the information grid.
            EXPECT_NEAR(info.top(), s.bottom() + 1 + px(500 + 375) + px(80), 1.5);
            EXPECT_EQ(QColor(screen->palette().color(QPalette::Window)), QColor(Qt::black));
        } else {
            EXPECT_EQ(info.top(), right.top());
        }
    }
    // The header texts do not depend on the player, so one default window is enough.
    auto w = open();
    auto *info = child<QTableWidget>(*w, "cGridInfo");
    EXPECT_EQ(info->columnCount(), 2);
    EXPECT_EQ(info->horizontalHeaderItem(0)->text(), "Property");
    EXPECT_EQ(info->horizontalHeaderItem(1)->text(), "Value");
}

// The empty-list message needs both a height of at least 6000 twips and no rows. 5985 twips is 399
// px against 400 for 6000, the last pixel below the threshold. The last case has the height but
// one row.
TEST_F(MainWindowLayoutTest, EmptyListPanelNeedsAWindow6000HighAndAnEmptyGrid)
{
    const struct {
        int heightTwips;
        int rows;
        bool shown;
    } cases[] = {
        {5000, 0, false}, {5985, 0, false}, {6000, 0, true}, {7935, 0, true}, {7935, 1, false}};
    for (const auto &c : cases) {
        auto w = open(14205, c.heightTwips);
        ItemsPane *pane = itemsPaneOf(w.get());
        ASSERT_TRUE(pane);
        for (int i = 0; i < c.rows; ++i) {
            ItemRow row;
            row[ColFile] = QStringLiteral("clip%1.mp4").arg(i);
            pane->itemsList()->model()->appendRow(row);
        }
        pane->itemsList()->updateEmptyPanel();
        // The rule is checked on a resize: go through another height and back.
        w->resize(w->width(), w->height() + 50);
        test::flushPostedEvents();
        w->resize(w->width(), qRound(px(c.heightTwips)));
        test::flushPostedEvents();
        auto *empty = child<QWidget>(*w, "picEmptyMsg");
        EXPECT_EQ(empty->isVisible(), c.shown) << c.heightTwips << " twips, rows " << c.rows;
        if (c.shown) {
            const QRect grid = inWindow(child<QWidget>(*w, "cGrid1"));
            const QRect e = inWindow(empty);
            // The message is centred 200 twips (about 13.3 px) right of the grid's centre.
            EXPECT_NEAR(e.center().x(), grid.center().x() + px(200), 2);
        }
    }
}

// Turns the edition's lists-tree switch on and off on an open window, and checks the tree column,
// the splitter bar and the list title that follow it.
TEST_F(MainWindowLayoutTest, ListsTreeColumnFollowsTheEditionSwitchAndTheSplitterBar)
{
    appOptions().displayTitle = true;
    auto w = open();
    auto *tree = child<QWidget>(*w, "cTreeView1");
    auto *resizer = child<QSplitterHandle>(*w, "picResizer");
    auto *listTitle = child<QWidget>(*w, "picTitleProject");
    // The edition's switch is 0: no tree, bar or list title; the grid starts near the left.
    EXPECT_FALSE(tree->isVisible());
    EXPECT_FALSE(resizer->isVisible());
    EXPECT_FALSE(listTitle->isVisible());
    EXPECT_LE(inWindow(child<QWidget>(*w, "cGrid1")).left(), 10);

    EditionProfile withTree = editionProfile();
    withTree.featureListsTree = 1;
    w->setEdition(withTree);
    test::flushPostedEvents();
    ASSERT_TRUE(tree->isVisible());
    EXPECT_TRUE(resizer->isVisible());
    // The tree column opens at 2535 twips (169 px) and the bar is 100 twips (about 6.67 px) wide.
    EXPECT_NEAR(tree->width(), px(2535), 1);
    EXPECT_NEAR(resizer->width(), px(100), 1);
    EXPECT_EQ(resizer->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_TRUE(listTitle->isVisible());
    EXPECT_EQ(listTitle->width(), tree->width());
    EXPECT_EQ(inWindow(listTitle).top(), inWindow(child<QWidget>(*w, "picTitle")).top());
    EXPECT_EQ(inWindow(tree).top(), inWindow(child<QWidget>(*w, "cGrid1")).top());
    EXPECT_EQ(child<QLabel>(*w, "lblListName")->text(),
              itemsPaneOf(w.get())->itemsList()->listName());
    // Uses findChild directly, so a missing tree toolbar fails on a null pointer rather than
    // through child<>.
    EXPECT_TRUE(w->findChild<QWidget *>("froTreeControl")->isVisible());

    // Dropped on the tree at 500 twips: the tree keeps 1000.
    dragResizer(resizer, tree, qRound(px(500)));
    // A drop at 500 twips (about 33 px) is below the tree's minimum of 1000 twips (about 67 px),
    // so that minimum is kept.
    EXPECT_NEAR(tree->width(), px(1000), 1);
    // Dropped on the grid: the tree reaches where the bar was dropped.
    auto *grid = child<QWidget>(*w, "cGrid1");
    // dropAt is in window coordinates, so the drag's target below is the window itself.
    const int dropAt = inWindow(grid).left() + 150;
    // The drop is 150 px inside the grid, above the tree's minimum, so the bar's centre should
    // land within 3 px of dropAt.
    dragResizer(resizer, w.get(), dropAt);
    EXPECT_NEAR(inWindow(resizer).center().x(), dropAt, 3);
    // A larger window gives the room to the grid; the tree keeps its width.
    const int treeWidth = tree->width();
    w->resize(w->width() + 120, w->height());
    test::flushPostedEvents();
    EXPECT_EQ(tree->width(), treeWidth);

    // The switch back to 0 hides the column again.
    w->setEdition(editionProfile());
    test::flushPostedEvents();
    EXPECT_FALSE(tree->isVisible());
    EXPECT_FALSE(resizer->isVisible());
}

// Style 2 makes the top band 900 twips (60 px) high instead of 600.
TEST_F(MainWindowLayoutTest, TopBandIsTallerForTheOtherToolbarStyle)
{
    EditionProfile style2 = editionProfile();
    style2.toolbarStyle = 2;
    auto w = open(14205, 7935, style2);
    EXPECT_NEAR(child<QWidget>(*w, "cToolbarHost1")->height(), px(900), 1);
}

// Each stored dimension not above zero falls back on its own: 9000 x 0 opens 600 px wide and 529
// high. The values are stored as strings, as the store keeps them.
TEST_F(MainWindowLayoutTest, StoredSizeNotAboveZeroOpensAtTheDefaultSize)
{
    const struct {
        const char *width, *height;
        QSize size;
    } cases[] = {{"0", "0", {947, 529}}, {"-15", "-1", {947, 529}}, {"9000", "0", {600, 529}}};
    for (const auto &c : cases) {
        ASSERT_TRUE(createProgramKeys());
        RegistryRoutines reg;
        reg.subkey = QStringLiteral("General");
        ASSERT_TRUE(reg.setRegistryValue("l_Width", QString::fromLatin1(c.width)));
        ASSERT_TRUE(reg.setRegistryValue("l_Height", QString::fromLatin1(c.height)));
        MainWindow w;
        w.load();
        EXPECT_EQ(w.size(), c.size) << c.width << " x " << c.height;
    }
}

// The window sets no minimum size from its areas, so 120 x 90 is taken exactly.
TEST_F(MainWindowLayoutTest, WindowShrinksBelowItsAreas)
{
    auto w = open();
    w->resize(120, 90);
    test::flushPostedEvents();
    EXPECT_EQ(w->size(), QSize(120, 90));
}

// In the 0x00BBGGRR form 0x00FF0000 is blue and 0x0000FFFF is yellow, the colours expected below.
TEST_F(MainWindowLayoutTest, ApplyOptionsTakesNewColoursTitleAndGridOptions)
{
    auto w = open();
    w->resize(700, 450); // the user's size, kept by the Options dialog's OK
    test::flushPostedEvents();
    EXPECT_FALSE(child<QWidget>(*w, "picTitle")->isVisible());

    const QColor blue(0, 0, 255), yellow(255, 255, 0);
    appOptions().appColor = 0x00FF0000; // 0x00BBGGRR
    appOptions().fontColor = 0x0000FFFF;
    appOptions().displayTitle = true;
    appOptions().displayGridLine = true;
    appOptions().displayGridHotTrack = true;
    w->applyOptions(false);
    test::flushPostedEvents();

    // applyOptions(false) restyles the window without touching the size the user chose.
    EXPECT_EQ(w->size(), QSize(700, 450));
    auto *titleBar = child<QWidget>(*w, "picTitle");
    EXPECT_TRUE(titleBar->isVisible());
    EXPECT_EQ(background(titleBar), blue);
    EXPECT_EQ(child<QLabel>(*w, "lblTitle")->palette().color(QPalette::WindowText), yellow);
    EXPECT_EQ(background(child<QWidget>(*w, "picTitleProject")), blue);
    for (const char *line : {"Line1", "Line2"})
        EXPECT_EQ(child<QWidget>(*w, line)->palette().color(QPalette::WindowText), blue) << line;
    // These labels are rich text, so the colour is checked inside the HTML as lower-case hex.
    for (const char *link : {"lblOpenDestinationDestinationFolder", "lblScenInfo"})
        EXPECT_TRUE(child<QLabel>(*w, link)->text().contains("color:#0000ff")) << link;
    // The edition sets a back colour: the combos take the application and font colours.
    for (QComboBox *combo : {w->destinationCombo(), w->scenarioCombo()}) {
        EXPECT_EQ(combo->palette().color(QPalette::Base), blue);
        EXPECT_EQ(combo->palette().color(QPalette::Text), yellow);
    }
    auto *grid = child<ItemsGridView>(*w, "cGrid1");
    EXPECT_TRUE(grid->showGrid());
    EXPECT_TRUE(grid->hotTracking());

    // Title text and band of one colour (both options black on a fresh store): white text.
    appOptions().appColor = 0;
    appOptions().fontColor = 0;
    w->applyOptions(false);
    EXPECT_EQ(child<QLabel>(*w, "lblTitle")->palette().color(QPalette::WindowText),
              QColor(Qt::white));

    // The font colour chosen in the dialog reaches both title texts at once.
    appOptions().appColor = 0x00FFFFFF;
    w->setTitleTextColor(QColor(200, 0, 0));
    for (const char *title : {"lblTitle", "lblListName"})
        EXPECT_EQ(child<QLabel>(*w, title)->palette().color(QPalette::WindowText),
                  QColor(200, 0, 0))
            << title;
}

// Only applyOptions(true) acts on a changed list folder; with false the open list stays.
TEST_F(MainWindowLayoutTest, AChangedListsFolderOpensItsFirstList)
{
    auto w = open();
    ItemsList *list = itemsPaneOf(w.get())->itemsList();
    const QString before = list->listPath();
    // load() must already have opened a list, or the unchanged-path check below would prove
    // nothing.
    ASSERT_FALSE(before.isEmpty());
    const QString other = test::scratchDir() + "/Other Lists/";
    ASSERT_TRUE(QDir().mkpath(other));
    appOptions().toPath = other;
    w->applyOptions(false);
    EXPECT_EQ(list->listPath(), before) << "an unchanged folder keeps the open list";
    w->applyOptions(true);
    EXPECT_TRUE(list->listPath().startsWith(other)) << list->listPath().toStdString();
    EXPECT_EQ(child<QLabel>(*w, "lblListName")->text(), list->listName());
}

// With no edition back colour the combos keep a default combo's palette, even though the
// application colour is set.
TEST_F(MainWindowLayoutTest, EditionBackColourAndSkinPictures)
{
    appOptions().appColor = 0x00FF0000;
    EditionProfile plain = editionProfile();
    plain.backColor.clear();
    auto designColours = open(14205, 7935, plain);
    // No back colour: the design colours stay, the combos too.
    EXPECT_EQ(designColours->destinationCombo()->palette().color(QPalette::Base),
              QComboBox().palette().color(QPalette::Base));

    EditionProfile skinned = editionProfile();
    // The back colour is stored as a decimal number in a string.
    skinned.backColor = QString::number(0x00336699); // red 0x99, green 0x66, blue 0x33
    skinned.skinBottom = QStringLiteral("bottom.png");
    skinned.skinTitle = QStringLiteral("missing.png");
    skinned.skinToolbar = QStringLiteral("toolbar.png");
    // Skin pictures are read from the View folder under the application folder; the 8 x 8 size
    // identifies them as the textures. missing.png is never written.
    ASSERT_TRUE(QDir().mkpath(appDirPath("View")));
    for (const char *name : {"bottom.png", "toolbar.png"}) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(appDirPath(QStringLiteral("View/") + QLatin1String(name))));
    }
    auto w = open(14205, 7935, skinned);
    const QColor back(0x99, 0x66, 0x33);
    for (const char *area : {"picMain", "picResizer", "picTreeColumn", "cControlHost"})
        EXPECT_EQ(background(child<QWidget>(*w, area)), back) << area;
    auto textureOf = [&](const char *name, QPalette::ColorRole role = QPalette::Window) {
        return child<QWidget>(*w, name)->palette().brush(role).texture();
    };
    EXPECT_EQ(textureOf("picButtom").size(), QSize(8, 8));
    // The toolbar picture goes to the top band, the tree's toolbar and the information grid,
    // over the back colour.
    EXPECT_EQ(textureOf("cToolbarHost1").size(), QSize(8, 8));
    EXPECT_EQ(textureOf("froTreeControl").size(), QSize(8, 8));
    EXPECT_EQ(textureOf("cGridInfo", QPalette::Base).size(), QSize(8, 8));
    // The missing title picture is skipped: the band keeps the application colour.
    EXPECT_TRUE(textureOf("picTitle").isNull());
    EXPECT_EQ(background(child<QWidget>(*w, "picTitle")), QColor(0, 0, 255));
    // A missing skin picture is skipped without a prompt.
    EXPECT_TRUE(prompt.texts.isEmpty());
}

// The converter and the scenario editor read the option colours when they are shown, not only when
// they are built.
TEST_F(MainWindowLayoutTest, ToolWindowTitleBandsTakeTheOptionColours)
{
    appOptions().appColor = 0x00FF0000;
    appOptions().fontColor = 0x0000FFFF;
    ItemsModel items;
    ConverterWindow converter(&items, nullptr);
    ScenarioEditorWindow editor;
    converter.show();
    editor.show();
    auto *converterTitle = child<QLabel>(converter, "lblTitle");
    EXPECT_EQ(background(converterTitle), QColor(0, 0, 255));
    EXPECT_EQ(converterTitle->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(background(child<QWidget>(editor, "picTitle")), QColor(0, 0, 255));
    EXPECT_EQ(child<QLabel>(editor, "lblTitle")->palette().color(QPalette::WindowText),
              QColor(255, 255, 0));
    EXPECT_TRUE(child<QLabel>(converter, "lblSetAsDefaultFormat")->text().contains("#0000ff"));

    // Options changed while the window was closed: it opens in the new colours.
    converter.hide();
    appOptions().appColor = 0x0000FF00;
    converter.show();
    EXPECT_EQ(background(converterTitle), QColor(0, 255, 0));
}
