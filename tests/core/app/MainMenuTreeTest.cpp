/*
 * Checks the tables that describe the main menu and the toolbars. mainMenuTree returns a flat list
 * of entries, each naming its parent by key; menuChildren picks out one parent's entries in order,
 * and an empty parent key gives the top-level groups. The helpers turn a group into its captions
 * or keys. allFeatures copies the current profile with every feature switch set to one value, so
 * the tests can compare the entries built with the switches on and off. The toolbar tests check
 * how the top toolbar's captions and icon size follow the toolbar style, and list the buttons of
 * each of the four toolbars.
 */
#include "QtPrinters.h"

#include "core/app/MainMenuTree.h"
#include "core/common/EditionProfile.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The captions of a group's entries in order ("-" for separators).
QStringList captions(const QList<MenuEntry> &tree, const char *group)
{
    QStringList out;
    for (const MenuEntry &e : menuChildren(tree, QString::fromLatin1(group)))
        out << e.caption;
    return out;
}

QStringList keys(const QList<MenuEntry> &tree, const char *group)
{
    QStringList out;
    for (const MenuEntry &e : menuChildren(tree, QString::fromLatin1(group)))
        out << e.key;
    return out;
}

// Starts from the process's own profile, so only these nine switches differ between calls.
EditionProfile allFeatures(int value)
{
    EditionProfile p = editionProfile();
    for (int *f : {&p.featureConverter, &p.featureJoiner, &p.featureSplitter,
                   &p.featureVideoEffects, &p.featureCamera, &p.featureRecorder, &p.featureCdBurner,
                   &p.featureYouTube, &p.featureNotes})
        *f = value;
    return p;
}

} // namespace

TEST(MainMenuTree, EditionProfileGroupsAndCaptions)
{
    const QList<MenuEntry> tree = mainMenuTree(editionProfile());
    struct Group {
        const char *key;
        const char *caption;
        bool visible;
        QStringList entries;
    };
    // The first five groups are the visible menu bar and the rest are hidden groups listed after
    // them. Captions, trailing spaces included, must match exactly.
    const QList<Group> groups = {
        {"mnuFileTop", "&File", true, {"&Add       ", "&Remove", "-", "&Exit       "}},
        {"mnuEditTop", "&Edit", true, {"&Convert", "-", "&Info", "&Range"}},
        {"mnuTools",
         "Tools",
         true,
         {"Converter", "-", "Camera Capture", "Audio Recorder", "-", "Video Effects (AVS Creator)",
          "-", "Notes"}},
        {"mnuOptionsTop",
         "&Options",
         true,
         {"&General", "-", "&Events", "&Destination", "-", "&View"}},
        {"mnuHelpTop", "&Help", true, {"Help Topics     ", "Support", "-", "&About"}},
        {"mnuItemEdit",
         "&Right",
         false,
         {"Information", "-", "Range To Convert", "IDv Tags", "-", "Edit Effects"}},
        {"mnuRemoveAll", "&Right", false, {"Remove All"}},
        {"mnuAddMenu",
         "&Right",
         false,
         {"Add from Local...", "-", "Add from Camera", "Add from Microphone", "-",
          "Add with Effects"}},
        {"mnuRightClick",
         "&Right",
         false,
         {"Add", "-", "Information", "-", "Range to convert", "-", "Edit Effects"}},
        {"mnuProjects",
         "mnuProjects",
         false,
         {"New Items List", "Rename Items List", "Remove Items List", "-", "Items List Properties",
          "Open Destination Folder"}},
        {"mnuFilesList",
         "mnuFilesList",
         false,
         {"Play", "-", "Mark/Unmark All", "-", "Move Up", "Move Down", "-", "Move To First",
          "Move To Last", "-", "Edit"}},
    };
    // An empty parent key gives the top-level groups, in order.
    const QList<MenuEntry> top = menuChildren(tree, QString());
    ASSERT_EQ(top.size(), groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(groups[i].key);
        EXPECT_EQ(top[i].key, groups[i].key);
        EXPECT_EQ(top[i].caption, groups[i].caption);
        EXPECT_EQ(top[i].visible, groups[i].visible);
        EXPECT_EQ(captions(tree, groups[i].key), groups[i].entries);
    }
}

TEST(MainMenuTree, KeysOfEntriesThatDifferFromTheirCaptions)
{
    const QList<MenuEntry> tree = mainMenuTree(editionProfile());
    // Separators usually have empty keys, but some keep a key of their own, such as mnuFile(4) and
    // st1.
    EXPECT_EQ(keys(tree, "mnuFileTop"), QStringList({"AddFile", "Remove", "mnuFile(4)", "Exit"}));
    EXPECT_EQ(keys(tree, "mnuEditTop"), QStringList({"mnuConvert", "mnuFile(4)", "Edit", "Range"}));
    EXPECT_EQ(keys(tree, "mnuOptionsTop"),
              QStringList({"General", "", "Events", "Destination", "", "View"}));
    EXPECT_EQ(keys(tree, "mnuHelpTop"), QStringList({"HelpTopic", "Support", "", "About"}));
    EXPECT_EQ(keys(tree, "mnuAddMenu"),
              QStringList({"AddFromLocal", "", "AddFromCamera", "AddFromMic", "AddWithEffectsLine",
                           "AddWithEffects"}));
    EXPECT_EQ(keys(tree, "mnuRightClick"),
              QStringList({"RCAdd", "", "RCInformation", "", "RCRange to convert",
                           "RCEdit Effects Line", "RCEdit Effects"}));
    EXPECT_EQ(keys(tree, "mnuFilesList"),
              QStringList({"Play", "", "MarkUnmark All", "st1", "Move Up", "Move Down", "",
                           "Move To First", "Move To Last", "", "Rename Item"}));
    // The fourth entry of mnuProjects is its separator, keyed st4.
    EXPECT_EQ(keys(tree, "mnuProjects")[3], "st4");
}

TEST(MainMenuTree, KeysAreUniqueAndEditEffectsStartsHidden)
{
    // Checked with every switch off and then every switch on, so entries that exist only with a
    // switch are covered too.
    for (int value : {0, 1}) {
        const QList<MenuEntry> tree = mainMenuTree(allFeatures(value));
        QSet<QString> seen;
        for (const MenuEntry &e : tree) {
            // Separators are skipped, which lets mnuFileTop and mnuEditTop each hold a separator
            // keyed mnuFile(4).
            if (e.isSeparator())
                continue;
            EXPECT_FALSE(e.key.isEmpty()) << e.caption.toStdString();
            EXPECT_FALSE(seen.contains(e.key)) << "twice: " << e.key.toStdString();
            seen.insert(e.key);
        }
    }
    QStringList hidden;
    // With the default profile, only the Edit Effects entries and their separator lines start
    // hidden, in both the item edit menu and the right-click menu.
    for (const MenuEntry &e : mainMenuTree(editionProfile())) {
        if (!e.parent.isEmpty() && !e.visible)
            hidden << e.key;
    }
    EXPECT_EQ(hidden, QStringList({"Edit Effects Line", "Edit Effects", "RCEdit Effects Line",
                                   "RCEdit Effects"}));
}

TEST(MainMenuTree, FeatureSwitchesBuildTheirEntries)
{
    // With every switch on, Tools gains Joiner, Splitter, Audio CD Burner and the YouTube entry,
    // each with its separators.
    const QList<MenuEntry> all = mainMenuTree(allFeatures(1));
    EXPECT_EQ(captions(all, "mnuTools"),
              QStringList({"Converter", "-", "Joiner", "Splitter", "-", "Camera Capture",
                           "Audio Recorder", "Audio CD Burner", "-", "Add from YouTube!", "-",
                           "Video Effects (AVS Creator)", "-", "Notes"}));
    EXPECT_TRUE(keys(all, "mnuAddMenu").contains("AddFromYoutTube"));
    EXPECT_TRUE(keys(all, "mnuTools").contains("Audio Burner"));

    // Only a switch of exactly 1 builds: -1 and 2 do not.
    for (int value : {0, -1, 2}) {
        const QList<MenuEntry> none = mainMenuTree(allFeatures(value));
        EXPECT_EQ(captions(none, "mnuTools"), QStringList({"-"})) << value;
        // With the switches off, mnuAddMenu keeps only the local entry and one separator, and
        // mnuItemEdit loses its Edit Effects entries.
        EXPECT_EQ(keys(none, "mnuAddMenu"), QStringList({"AddFromLocal", ""})) << value;
        EXPECT_EQ(captions(none, "mnuItemEdit"),
                  QStringList({"Information", "-", "Range To Convert", "IDv Tags"}));
    }
}

TEST(MainToolbarLayout, TopCaptionsAndImageSizeFollowTheStyle)
{
    struct Case {
        int style;
        const char *caption;
        const char *expected;
        int iconSize;
    };
    // Style 1 gives three leading spaces only and 22-pixel icons; any other style, including 0, 2
    // and -1, pads both sides and uses 28.
    for (const Case &c : {Case{1, "Add", "   Add", 22}, Case{0, "Add", "   Add   ", 28},
                          Case{2, "Help", "   Help   ", 28}, Case{-1, "Tools", "   Tools   ", 28},
                          Case{1, "Options", "   Options", 22}}) {
        EXPECT_EQ(topToolbarCaption(c.caption, c.style), c.expected) << c.style;
        EXPECT_EQ(topToolbarIconSize(c.style), c.iconSize) << c.style;
    }
}

TEST(MainToolbarLayout, ButtonsOfTheFourToolbars)
{
    // Renders each button as key/caption/tooltip, with /v added for a drop-down and | for a
    // separator, so a whole toolbar compares as one list.
    const auto describe = [](const QList<ToolbarButton> &buttons) {
        QStringList out;
        for (const ToolbarButton &b : buttons)
            out << (b.isSeparator()
                        ? QStringLiteral("|")
                        : b.key + '/' + b.caption + '/' + b.toolTip + (b.dropDown ? "/v" : ""));
        return out;
    };
    EXPECT_EQ(
        describe(topToolbarButtons(editionProfile())),
        QStringList({"Add/   Add/Add Files/v", "Edit/   Edit/Edit/v", "Remove/   Remove/Remove/v",
                     "|", "Tools/   Tools/Additional Tools/v", "|", "Notes/   Notes/General Notes",
                     "|", "Options/   Options/Options", "|", "Help/   Help/Help/v"}));
    // The lists-tree and list toolbars take no profile and have empty captions.
    EXPECT_EQ(describe(listsTreeToolbarButtons()),
              QStringList({"New Items List//New Items List", "Rename Items List//Rename Items List",
                           "Remove Items List//Remove Items List", "|",
                           "Items List Properties//Items List Properties"}));
    EXPECT_EQ(describe(listToolbarButtons()),
              QStringList({"AddFromLocal//Add File(s)", "|", "MarkUnmark All//Mark/Unmark All", "|",
                           "Move Up//Move Item Up", "Move Down//Move Item Down", "|",
                           "Move To First//Move Item To First", "Move To Last//Move Item To Last",
                           "|", "Rename Item//Edit Item", "|", "Play//Play Item"}));
    // With the default profile the tools toolbar has no Joiner or Splitter and ends with a
    // separator.
    EXPECT_EQ(describe(toolsToolbarButtons(editionProfile())),
              QStringList({"Converter/Video Convert/Video Converter", "|",
                           "Video Effects (AVS Creator)/Video Effects/Video Effects", "|",
                           "Camera Capture/Camera Capture/Camera Capture", "|",
                           "Audio Recorder/Audio Recorder/Audio Recorder", "|"}));
}
