// The kill harness's writer: saves one kind of file through the program's own save routines,
// versions FROM to TO one after the other, in AppDir (QUILLMOOR_APPDIR) and the settings
// folder (XDG_CONFIG_HOME) it is given. The harness kills it part-way and looks at the file.
//
//     quillmoor-killsafe-writer list|scenario|settings|notes FROM TO

#include "KillSafeVersions.h"

#include "core/common/AppPaths.h"
#include "core/items/ItemsList.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/NotesFile.h"
#include "core/settings/UserSettings.h"

#include <QCoreApplication>

#include <cstdio>

using namespace qm;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || !killsafe::kKinds.contains(args[1])) {
        std::fputs("usage: quillmoor-killsafe-writer list|scenario|settings|notes FROM TO\n",
                   stderr);
        return 2;
    }
    const QString kind = args[1];
    const int from = args[2].toInt(), to = args[3].toInt();
    ItemsList list;
    if (kind == QLatin1String("list"))
        list.loadItemsList(appDirPath(killsafe::kListName), QStringLiteral("killsafe"));
    for (int v = from; v <= to; ++v) {
        bool saved = true;
        if (kind == QLatin1String("list")) {
            list.model()->setRows(killsafe::listVersion(v, appDirPath(killsafe::kSourceName)));
            saved = list.saveGridToFile();
        } else if (kind == QLatin1String("scenario")) {
            saved = writeScenarioFile(killsafe::kScenarioName, killsafe::scenarioVersion(v));
        } else if (kind == QLatin1String("settings")) {
            saveSetting(killsafe::kSettingsApp, QStringLiteral("Run"), QStringLiteral("Value"),
                        killsafe::versionText(v));
        } else {
            saved = saveNotes(killsafe::notesVersion(v));
        }
        if (!saved) {
            std::fprintf(stderr, "version %d was not saved\n", v);
            return 1;
        }
    }
    return 0;
}
