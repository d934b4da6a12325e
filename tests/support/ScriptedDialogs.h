/*
 * Test double for the program's dialogs that installs itself for its lifetime and answers each
 * kind of dialog from its own queue, first in first out. It also records the file dialog settings,
 * initial save name and browse title it was shown, for the test to check. A test fills
 * openResults, saveResults, folders or colors before the action, usually with chosen() for the
 * file dialogs; an empty queue gives a default result.
 */
#pragma once

#include "core/common/Dialogs.h"

#include <QList>

namespace qm::test {

// Returns results the test queued; an empty queue means "cancelled".
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs() { installDialogs(this); }
    ~ScriptedDialogs() override { installDialogs(nullptr); }

    FileDialogResult showOpenFileDialog(DialogCentre) override
    {
        lastSettings = fileDialogSettings();
        return openResults.isEmpty() ? FileDialogResult{} : openResults.takeFirst();
    }
    FileDialogResult showSaveFileDialog(const QString &initialName, DialogCentre) override
    {
        lastSettings = fileDialogSettings();
        lastInitialName = initialName;
        return saveResults.isEmpty() ? FileDialogResult{} : saveResults.takeFirst();
    }
    QString showBrowseFolderDialog(const QString &title, const QString &) override
    {
        lastBrowseTitle = title;
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    // An empty queue returns -1 in place of a chosen colour.
    long showColorDialog(DialogCentre) override
    {
        return colors.isEmpty() ? -1 : colors.takeFirst();
    }

    // Builds the result of an accepted file dialog, with count kept equal to the number of names.
    static FileDialogResult chosen(const QString &folder, const QStringList &names)
    {
        FileDialogResult r;
        r.folder = folder;
        r.fileNames = names;
        r.count = int(names.size());
        r.cancelled = false;
        return r;
    }

    QList<FileDialogResult> openResults, saveResults;
    QStringList folders;
    QList<long> colors;
    FileDialogSettings lastSettings;
    QString lastInitialName, lastBrowseTitle;
};

} // namespace qm::test
