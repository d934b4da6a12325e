/*
 * Runs scripts/check-layers.sh with bash over small src/ trees and checks which includes it
 * reports. checkTree lays the files out next to a folder of empty Widgets header names, and
 * offences reduces the output to the reported lines, relative to src/. One test passes a tree
 * whose includes keep the rules. The other checks each wrong include alone, then all of them
 * together, for its file, line, reason and total count.
 */
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

using Files = test::FileTree;

// Lays the files out as a small src/ tree and runs the layer check over it, with a stand-in for
// Qt's Widgets header folder. Returns the check's exit code; its output goes to *out.
int checkTree(const Files &files, QString *out)
{
    const QString root = test::scratchDir();
    // The widgets folder holds empty files named like Qt Widgets headers and is passed as
    // --widgets-headers, so the check can tell a Widgets include from other Qt ones; a setup
    // failure returns -1.
    if (!test::putTree(root + "/src", files) ||
        !test::putTree(root + "/widgets", {{"QWidget", {}}, {"qwidget.h", {}}, {"QLabel", {}}}))
        return -1;
    return test::runTool("bash",
                         {QStringLiteral(QM_SOURCE_DIR "/scripts/check-layers.sh"),
                          "--widgets-headers", root + "/widgets", root + "/src"},
                         out);
}

// The lines of the check's output that name an offending include, without the tree's root.
QStringList offences(const QString &out)
{
    QStringList lines;
    for (const QString &line : out.split('\n')) {
        // A reported line names a file under src/ and ends with the reason in parentheses. For
        // example, "…/src/engine/Qt.cpp:3: #  include <QString>  (engine has no Qt)" becomes
        // "engine/Qt.cpp:3: #  include <QString>  (engine has no Qt)", since 5 is the length of
        // "/src/".
        const qsizetype at = line.indexOf("/src/");
        if (at >= 0 && line.endsWith(QLatin1Char(')')))
            lines << line.mid(at + 5);
    }
    return lines;
}

TEST(LayerCheck, IncludesThatKeepTheRulesPass)
{
    QString out;
    // This tree includes same-layer and lower-layer headers, standard and Qt headers where they
    // are allowed, a spaced "# include", and a bare local "Local.h"; none of them may be reported,
    // and the exit code must be 0.
    EXPECT_EQ(
        checkTree({{"engine/Probe.cpp", "#include \"engine/Job.h\"\n#include <vector>\n"},
                   {"engine/Job.h", "#pragma once\n"},
                   {"core/common/Text.h", "#include <QString>\n"},
                   {"core/settings/Options.cpp",
                    "#include \"Options.h\"\n#include \"core/common/Text.h\"\n"},
                   {"core/settings/Options.h", ""},
                   {"core/conversion/Run.cpp",
                    "#include \"core/items/Items.h\"\n#include \"core/scenarios/S.h\"\n"
                    "#include \"engine/Job.h\"\n"},
                   {"core/app/Start.cpp", "#include \"core/conversion/Run.h\"\n"},
                   {"platform/Sound.cpp", "# include <QSoundEffect>\n"
                                          "#include \"core/conversion/Services.h\"\n"},
                   {"gui/items/Hook.cpp", "#include \"gui/app/MainWindow.h\"\n"
                                          "#include \"core/items/Items.h\"\n#include <QWidget>\n"},
                   {"gui/app/Main.cpp", "#include \"gui/conversion/Window.h\"\n"},
                   {"app/main.cpp", "#include \"gui/app/Main.h\"\n#include \"platform/S.h\"\n"},
                   {"cli/main.cpp", "#include \"core/app/Start.h\"\n#include \"Local.h\"\n"}},
                  &out),
        0)
        << out.toStdString();
    EXPECT_TRUE(out.contains("keeps the layer and folder rules")) << out.toStdString();
}

TEST(LayerCheck, EveryWrongIncludeIsReportedWithFileAndLine)
{
    const struct {
        const char *file;
        QByteArray text;
        const char *expected; // the offence line, after "src/"
    } rows[] = {
        {"core/items/Adder.cpp", "#include \"core/items/A.h\"\n#include \"core/conversion/E.h\"\n",
         "core/items/Adder.cpp:2: #include \"core/conversion/E.h\"  (core/items may not include "
         "core/conversion)"},
        {"core/items/Other.cpp", "#include \"core/conversion/ConversionEngine.h\"\n",
         "core/items/Other.cpp:1: #include \"core/conversion/ConversionEngine.h\"  (core/items "
         "may not include core/conversion)"},
        {"core/scenarios/Rel.cpp", "#include \"../items/ItemRow.h\"\n",
         "core/scenarios/Rel.cpp:1: #include \"../items/ItemRow.h\"  (core/scenarios may not "
         "include core/items)"},
        {"core/common/Low.cpp", "#include \"core/settings/Options.h\"\n",
         "core/common/Low.cpp:1: #include \"core/settings/Options.h\"  (core/common may not "
         "include core/settings)"},
        {"engine/Qt.cpp", "\n\n  #  include <QString>\n",
         "engine/Qt.cpp:3: #  include <QString>  (engine has no Qt)"},
        {"engine/Up.cpp", "#include \"core/common/Text.h\"\n",
         "engine/Up.cpp:1: #include \"core/common/Text.h\"  (engine may not include core/common)"},
        {"core/common/Window.cpp", "#include <QWidget>\n",
         "core/common/Window.cpp:1: #include <QWidget>  (core has no Qt Widgets)"},
        {"core/common/Label.cpp", "#include <QtWidgets/QLabel>\n",
         "core/common/Label.cpp:1: #include <QtWidgets/QLabel>  (core has no Qt Widgets)"},
        {"core/common/Gui.cpp", "#include \"gui/common/QtPrompt.h\"\n",
         "core/common/Gui.cpp:1: #include \"gui/common/QtPrompt.h\"  (core/common may not "
         "include gui/common)"},
        {"platform/Shell.cpp", "#include \"gui/app/MainWindow.h\"\n",
         "platform/Shell.cpp:1: #include \"gui/app/MainWindow.h\"  (platform may not include "
         "gui/app)"},
        {"cli/main.cpp", "#include \"gui/common/QtPrompt.h\"\n",
         "cli/main.cpp:1: #include \"gui/common/QtPrompt.h\"  (cli may not include gui/common)"},
        {"gui/items/Splash.cpp", "#include \"gui/app/SplashWindow.h\"\n",
         "gui/items/Splash.cpp:1: #include \"gui/app/SplashWindow.h\"  (gui/items may not "
         "include gui/app)"},
        {"gui/scenarios/Run.cpp", "#include \"core/conversion/Batch.h\"\n",
         "gui/scenarios/Run.cpp:1: #include \"core/conversion/Batch.h\"  (gui/scenarios may not "
         "include core/conversion)"},
        {"core/burner/Joiner.cpp", "#include \"core/items/ItemRow.h\"\n",
         "core/burner/Joiner.cpp:1: #include \"core/items/ItemRow.h\"  (no rule for folder "
         "core/burner: add one to scripts/check-layers.sh)"},
    };
    // Every tree, whether single or combined, also holds core/items/ItemRow.h, which offends
    // nothing, so each run reports only the offences of the row files.
    Files all{{"core/items/ItemRow.h", ""}};
    QStringList expected;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file);
        QString out;
        // Alone, each row must fail with exit code 1 and exactly its one expected line.
        EXPECT_EQ(checkTree({{"core/items/ItemRow.h", ""}, {r.file, r.text}}, &out), 1);
        EXPECT_EQ(offences(out), QStringList{r.expected});
        all.push_back({r.file, r.text});
        expected << r.expected;
    }

    // All at once: each is listed, in file order, and counted.
    QString out;
    EXPECT_EQ(checkTree(all, &out), 1);
    // Sorting the expected lines puts them in path order, matching the order in which the check
    // lists files.
    expected.sort();
    EXPECT_EQ(offences(out), expected);
    // The 14 rows give "14 include(s) break".
    EXPECT_TRUE(out.contains(QString("%1 include(s) break").arg(expected.size())))
        << out.toStdString();
}

} // namespace
