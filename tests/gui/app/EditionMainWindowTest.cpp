/*
 * For one edition at a time, starts the application with no command-line arguments and checks the
 * main window. The Joiner, Splitter and Audio Burner entries and the lists tree column must appear
 * only in the Full edition, and the About box must name the edition. chooseEdition has to succeed
 * before startApplication. When the profile of this process is already fixed, the test is skipped,
 * so each case is fully checked only when run alone.
 */
#include "QtPrinters.h"
#include "ScriptedPrompt.h"

#include "core/app/CommandLine.h"
#include "core/common/EditionProfile.h"
#include "gui/app/AboutBox.h"
#include "gui/app/AppStartup.h"
#include "gui/app/MainWindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Returns the object names of the actions added to a widget, or an empty list for a null widget. A
// missing menu or toolbar then reads as having no entries instead of crashing.
QStringList actionNames(const QWidget *holder)
{
    QStringList out;
    if (holder)
        for (const QAction *a : holder->actions())
            out << a->objectName();
    return out;
}

// The main window of the edition this process runs: the tools menu and toolbar entries of the
// four switches, the lists tree, and the About box's edition line.
void checkMainWindow(Edition edition)
{
    test::ScriptedPrompt prompt;
    if (!chooseEdition(edition))
        GTEST_SKIP() << "the profile of this process was built before this test (run it alone)";
    const bool full = edition == Edition::Full;
    auto w = startApplication(parseCommandLine({}));
    ASSERT_TRUE(w);
    const QStringList tools = actionNames(w->findChild<QMenu *>("mnuTools"));
    const QStringList bar = actionNames(w->findChild<QToolBar *>("cControlToolBar"));
    // Audio Burner is checked only in the Tools menu; the toolbar is checked for just the Joiner
    // and Splitter.
    for (const char *key : {"Joiner", "Splitter", "Audio Burner"})
        EXPECT_EQ(tools.contains(key), full) << key << " in " << tools.join(',').toStdString();
    for (const char *key : {"Joiner", "Splitter"})
        EXPECT_EQ(bar.contains(key), full) << key << " in " << bar.join(',').toStdString();
    auto *treeColumn = w->findChild<QWidget *>("picTreeColumn");
    ASSERT_TRUE(treeColumn);
    // isVisibleTo is used because it judges visibility relative to the main window, whether or not
    // that window is on screen.
    EXPECT_EQ(treeColumn->isVisibleTo(w.get()), full);

    // The box has the main window as its parent and is deleted here explicitly, before the window
    // itself goes away.
    QPointer<QDialog> about = makeAboutBox(w.get());
    auto *line = about->findChild<QLabel *>("lblEdition");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), full ? "Full edition" : "Standard edition");
    delete about;
}

} // namespace

TEST(EditionMainWindow, FullEditionShowsJoinerSplitterBurnerAndTree)
{
    checkMainWindow(Edition::Full);
}

TEST(EditionMainWindow, StandardEditionLeavesThemOut) { checkMainWindow(Edition::Standard); }
