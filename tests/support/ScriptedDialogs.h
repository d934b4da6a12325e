#pragma once

#include "core/common/Dialogs.h"

#include <QList>

namespace qm::test {

// Returns results the test queued; an empty queue means "cancelled".
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs() { installDialogs(this); }
    ~ScriptedDialogs() override { installDialogs(nullptr); }

    FileDialogResult ShowOpenFileDialog(DialogCentre) override
    {
        lastSettings = fileDialogSettings();
        return openResults.isEmpty() ? FileDialogResult{} : openResults.takeFirst();
    }
    FileDialogResult ShowSaveFileDialog(const QString &initialName, DialogCentre) override
    {
        lastSettings = fileDialogSettings();
        lastInitialName = initialName;
        return saveResults.isEmpty() ? FileDialogResult{} : saveResults.takeFirst();
    }
    QString ShowBrowseFolderDialog(const QString &title, const QString &) override
    {
        lastBrowseTitle = title;
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    long ShowColorDialog(DialogCentre) override
    {
        return colors.isEmpty() ? -1 : colors.takeFirst();
    }

    static FileDialogResult chosen(const QString &folder, const QStringList &names)
    {
        FileDialogResult r;
        r.Folder = folder;
        r.FileNames = names;
        r.Count = int(names.size());
        r.Cancelled = false;
        return r;
    }

    QList<FileDialogResult> openResults, saveResults;
    QStringList folders;
    QList<long> colors;
    FileDialogSettings lastSettings;
    QString lastInitialName, lastBrowseTitle;
};

} // namespace qm::test
