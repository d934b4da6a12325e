#include "core/app/FirstStart.h"

#include "core/app/HelpTopics.h"
#include "core/common/AppPaths.h"
#include "core/common/FileSystem.h"
#include "core/common/PathHistory.h"
#include "core/common/TextFile.h"
#include "core/conversion/EndOfRunSound.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/settings/RegistryRoutines.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cstring>

namespace qm {

bool ensureScensFolder()
{
    const QString scens = appDirPath(QStringLiteral("Scens"));
    // Bundled Scenarios the folder never had are laid where the user has no file of their name.
    const bool existed = isFolder(scens);
    if (layOutBundledScenarios(scens) > 0 || existed)
        return true;
    if (createFolderPath(scens) != 0)
        return false;
    writeTextFile(QString(), scens + QStringLiteral("/A General"));
    return true;
}

bool prepareAppDir(QString *errorMessage)
{
    const QString dir = appDir();
    const int err = createFolderPath(dir);
    if (err != 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The program folder %1 cannot be created: %2.")
                                .arg(dir, QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    // A folder we cannot write to would lose every list and Scenario the user makes.
    QTemporaryFile probe(dir + QStringLiteral("/.write-test-XXXXXX"));
    if (!probe.open()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The program folder %1 cannot be written to.").arg(dir);
        return false;
    }
    probe.close();

    createFolderPath(appDirPath(QStringLiteral("Main")));
    ensureScensFolder();
    layOutBundledSound(dir);
    layOutHelpPages(helpFolder());
    if (!QFileInfo::exists(pathHistoryFile()))
        loadPathHistory(); // creates it empty
    createProgramKeys();
    return true;
}

} // namespace qm
