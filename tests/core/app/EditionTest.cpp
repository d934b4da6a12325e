/*
 * Checks the two editions: which feature switches each profile sets, which menu and toolbar
 * entries follow from them, how edition names are read, and how the starting edition is chosen
 * from the command line, the settings file and the default. storeEdition writes the settings value
 * the program reads, and the test that uses it removes the settings file before and after. The
 * last test needs the process-wide profile not to be built yet, so it skips when something earlier
 * in the process has built it.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/app/CommandLine.h"
#include "core/app/MainMenuTree.h"
#include "core/common/EditionProfile.h"
#include "core/settings/RegistryRoutines.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Keys of one menu group's entries for the given profile, taken from its full menu tree.
QStringList menuKeys(const EditionProfile &profile, const char *group)
{
    QStringList out;
    for (const MenuEntry &e : menuChildren(mainMenuTree(profile), QString::fromLatin1(group)))
        out << e.key;
    return out;
}

QStringList toolKeys(const EditionProfile &profile)
{
    QStringList out;
    for (const ToolbarButton &b : toolsToolbarButtons(profile))
        out << b.key;
    return out;
}

// Writes General/Edition into the INI settings file at configFilePath and syncs at once, so the
// next read sees it.
void storeEdition(const QString &value)
{
    QSettings store(configFilePath(QStringLiteral("Brenwick"), QStringLiteral("Quillmoor")),
                    QSettings::IniFormat);
    store.setValue(QStringLiteral("General/Edition"), value);
    store.sync();
}

} // namespace

TEST(Edition, FullTurnsOnTheFourSwitchesAndKeepsTheRest)
{
    const EditionProfile standard = makeEditionProfile(Edition::Standard);
    const EditionProfile full = makeEditionProfile(Edition::Full);
    EXPECT_EQ(standard.edition, Edition::Standard);
    EXPECT_EQ(full.edition, Edition::Full);
    // Pointers to int members let one table check each switch in both profiles. The cd burner
    // switch goes from -1 to 1, and the youtube switch stays 0 in both.
    const struct {
        const char *name;
        int EditionProfile::*field;
        int standardValue;
        int fullValue;
    } switches[] = {
        {"joiner", &EditionProfile::featureJoiner, 0, 1},
        {"splitter", &EditionProfile::featureSplitter, 0, 1},
        {"cd burner", &EditionProfile::featureCdBurner, -1, 1},
        {"lists tree", &EditionProfile::featureListsTree, 0, 1},
        {"converter", &EditionProfile::featureConverter, 1, 1},
        {"youtube", &EditionProfile::featureYouTube, 0, 0},
        {"effects", &EditionProfile::featureVideoEffects, 1, 1},
        {"toolbar style", &EditionProfile::toolbarStyle, 1, 1},
    };
    for (const auto &s : switches) {
        EXPECT_EQ(standard.*s.field, s.standardValue) << s.name;
        EXPECT_EQ(full.*s.field, s.fullValue) << s.name;
    }
    // Only the switches differ; the name, version, company and colour are the same.
    EXPECT_EQ(full.appName, standard.appName);
    EXPECT_EQ(full.appVersion, standard.appVersion);
    EXPECT_EQ(full.appCompany, standard.appCompany);
    EXPECT_EQ(full.backColor, standard.backColor);
}

TEST(Edition, MenusAndToolbarOfTheFullEditionOnly)
{
    const EditionProfile standard = makeEditionProfile(Edition::Standard);
    const EditionProfile full = makeEditionProfile(Edition::Full);
    // Each of these menu entries exists only in the full edition.
    for (const char *key : {"Joiner", "Splitter", "Audio Burner"}) {
        EXPECT_TRUE(menuKeys(full, "mnuTools").contains(key)) << key;
        EXPECT_FALSE(menuKeys(standard, "mnuTools").contains(key)) << key;
    }
    for (const char *key : {"Joiner", "Splitter"}) {
        EXPECT_TRUE(toolKeys(full).contains(key)) << key;
        EXPECT_FALSE(toolKeys(standard).contains(key)) << key;
    }
}

TEST(Edition, NamesAndTheStartChoice)
{
    // Names match regardless of case and surrounding spaces. Anything else, including the empty
    // string and a number, gives no edition.
    const struct {
        const char *text;
        std::optional<Edition> edition;
    } names[] = {{"full", Edition::Full},
                 {" FULL ", Edition::Full},
                 {"standard", Edition::Standard},
                 {"Standard", Edition::Standard},
                 {"", std::nullopt},
                 {"fuller", std::nullopt},
                 {"1", std::nullopt}};
    for (const auto &n : names)
        EXPECT_EQ(editionFromName(QString::fromLatin1(n.text)), n.edition) << n.text;
    EXPECT_EQ(editionName(Edition::Full), "Full");
    EXPECT_EQ(editionName(Edition::Standard), "Standard");

    // The option wins over the settings; the settings over the default; junk is the default.
    QFile::remove(settingsFilePath());
    EXPECT_EQ(startEdition(parseCommandLine({})), Edition::Standard);
    storeEdition("full");
    EXPECT_EQ(startEdition(parseCommandLine({})), Edition::Full);
    EXPECT_EQ(startEdition(parseCommandLine({"--edition", "standard"})), Edition::Standard);
    // An unknown stored value falls back to Standard rather than keeping the earlier Full.
    storeEdition("something");
    EXPECT_EQ(startEdition(parseCommandLine({})), Edition::Standard);
    EXPECT_EQ(startEdition(parseCommandLine({"--edition=full"})), Edition::Full);
    QFile::remove(settingsFilePath());
}

TEST(Edition, OptionOnTheCommandLine)
{
    const struct {
        QStringList args;
        std::optional<Edition> edition;
        bool error;
        QStringList files;
    } cases[] = {
        {{"--edition", "full"}, Edition::Full, false, {}},
        {{"--edition=standard", "/v/a.mp4"}, Edition::Standard, false, {"/v/a.mp4"}},
        {{"--edition", "gold"}, std::nullopt, true, {}},
        {{"--edition"}, std::nullopt, true, {}},
        // The value is the option's, never a file.
        {{"--edition", "full", "-st"}, Edition::Full, false, {}},
    };
    for (const auto &c : cases) {
        const CommandLine cl = parseCommandLine(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(cl.edition, c.edition) << name;
        EXPECT_EQ(!cl.error.isEmpty(), c.error) << name;
        EXPECT_EQ(cl.files, c.files) << name;
    }
    // An -st that follows the value still sets the hidden start.
    EXPECT_TRUE(parseCommandLine({"--edition", "full", "-st"}).startHidden);
    EXPECT_TRUE(usageText().contains("--edition full|standard"));
}

// ctest runs each test in a process of its own, so the profile is not built yet here.
TEST(Edition, ChosenBeforeFirstUseThenFixed)
{
    // chooseEdition gives false once the profile exists, so false here means an earlier test in
    // this process built it.
    if (!chooseEdition(Edition::Full))
        GTEST_SKIP() << "the profile of this process was built before this test (run it alone)";
    EXPECT_EQ(editionProfile().edition, Edition::Full);
    EXPECT_TRUE(featureOn(editionProfile().featureSplitter));
    // Once built it stays as it is.
    EXPECT_FALSE(chooseEdition(Edition::Standard));
    EXPECT_EQ(editionProfile().edition, Edition::Full);
}
