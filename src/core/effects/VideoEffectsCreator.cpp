/*
 * Runs the Video Effects window's commands on the two models it owns, the clip grid and the
 * Effects List, plus the AudioDub flag that the editors read and applyEditor updates. Scripts flow
 * both ways. getAvsFile splits a read script into clip paths, which go through the clip adder, and
 * effect lines. createAvs joins the clip sources and effect texts back into a script that
 * writeScript stores. The shared file-dialog settings are filled just before each dialog is shown,
 * and messages to the user go through prompt().
 */
#include "core/effects/VideoEffectsCreator.h"

#include "core/common/AppPaths.h"
#include "core/common/Dialogs.h"
#include "core/common/Prompt.h"
#include "core/common/SaveFileChoice.h"
#include "core/common/TextFile.h"
#include "core/effects/AvsScript.h"
#include "core/items/ItemsAdder.h"
#include "core/items/ItemsModel.h"
#include "core/items/SupportedFormats.h"
#include "core/settings/AppOptions.h"

#include <QFileInfo>

namespace qm {

const char *const VideoEffectsCreator::kWarningText =
    "AviSynth is not installed on this machine. Click here for more details...";
const char *const VideoEffectsCreator::kWarningTooltip =
    "This functionality of the software may not work correctly. Click here for more details...";
const char *const VideoEffectsCreator::kWarningStatus =
    "* AviSynth is not installed on this machine. Click here for more details... *";
const char *const VideoEffectsCreator::kRequirementsTopic = "Video Effects REQ";
const char *const VideoEffectsCreator::kAboutTopic = "About Video Effects";

namespace {

// The default clip adder: an ItemsAdder on the target grid, given the title, author and comment
// tags from the application options before it runs.
void addWithItemsAdder(const QStringList &paths, ItemsModel *target)
{
    ItemsAdder adder(target);
    const AppOptions &o = appOptions();
    adder.setDefaultTags(o.idvTitle, o.idvAuthor, o.idvComment);
    adder.run(paths);
}

// The row to make current after a removal.
int currentAfterRemoval(int current, int rows)
{
    // Traces: no rows left gives -1; no current row (-1) gives row 0; current row 5 with 3 rows
    // left gives 2, the last row.
    if (rows <= 0)
        return -1;
    if (current < 0)
        return 0;
    return qMin(current, rows - 1);
}

void setScriptDialog()
{
    // Fills the shared dialog settings that chooseSaveFile uses, so it must run before that call.
    FileDialogSettings &s = fileDialogSettings();
    s.filter = {{QStringLiteral("AviSynth File (*.avs)"), QStringLiteral("*.avs")}};
    s.title = QStringLiteral("Save as AVS file");
    s.defaultExtension = QStringLiteral("avs");
}

} // namespace

VideoEffectsCreator::VideoEffectsCreator(QObject *parent)
    : QObject(parent), m_clips(new ItemsModel(this)), m_effects(new EffectsListModel(this)),
      m_adder(addWithItemsAdder)
{}

QStringList VideoEffectsCreator::clipPaths() const
{
    QStringList paths;
    for (int row = 0; row < m_clips->rowCount(); ++row)
        paths << m_clips->text(row, COL_SOURCE);
    return paths;
}

QString VideoEffectsCreator::createAvs() const
{
    return qm::createAvs(clipPaths(), m_effects->texts(), m_audioDubEx);
}

bool VideoEffectsCreator::getAvsFile(const QString &path)
{
    AvsScriptLists lists;
    QString error;
    // Returning before the clear keeps both lists as they were when the script cannot be read.
    if (!readAvsFile(path, &lists, nullptr, &error)) {
        prompt().tell(error);
        return false;
    }
    // The clip grid is emptied even when the script lists no clips or no adder is set.
    m_clips->clear();
    if (!lists.clips.isEmpty() && m_adder)
        m_adder(lists.clips, m_clips);
    QList<EffectLine> lines;
    // Each effect's icon is looked up from its text.
    for (const QString &text : lists.effects)
        lines.append({iconEffectIdByName(text), text});
    m_effects->setLines(lines);
    return true;
}

bool VideoEffectsCreator::addClips()
{
    FileDialogSettings &s = fileDialogSettings();
    s.filter = supportedFormats();
    s.title = QStringLiteral("Add video files");
    s.defaultExtension.clear();
    const FileDialogResult r = dialogs().showOpenFileDialog(DialogCentre::Owner);
    if (r.cancelled || r.count <= 0)
        return false;
    QString folder = r.folder;
    // The dialog returns a folder and bare names; the separator is added only when missing, so
    // "/v" and "/v/" both give "/v/a.avi".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList paths;
    for (const QString &name : r.fileNames)
        paths << folder + name;
    paths = existingNonEmptyFiles(paths);
    if (!paths.isEmpty() && m_adder)
        m_adder(paths, m_clips);
    // Counts all rows, so clips from earlier adds make this true even when nothing new was added.
    return m_clips->rowCount() > 0;
}

int VideoEffectsCreator::removeClips(const QList<int> &selected, int current)
{
    m_clips->removeRowsAt(selected);
    return currentAfterRemoval(current, m_clips->rowCount());
}

int VideoEffectsCreator::removeEffects(const QList<int> &selected, int current)
{
    m_effects->removeRowsAt(selected);
    return currentAfterRemoval(current, m_effects->rowCount());
}

int VideoEffectsCreator::moveClipUp(int selected)
{
    // Row 0 cannot move up, and an out-of-range row cannot move at all.
    if (m_clips->rowCount() == 0 || selected < 1 || selected >= m_clips->rowCount())
        return -1;
    m_clips->swapRows(selected, selected - 1);
    return selected - 1;
}

int VideoEffectsCreator::moveClipDown(int selected)
{
    // The last row cannot move down; with 0 rows the bound is -1, so every row is refused.
    if (selected < 0 || selected >= m_clips->rowCount() - 1)
        return -1;
    m_clips->swapRows(selected, selected + 1);
    return selected + 1;
}

EffectEditor VideoEffectsCreator::newEffectEditor(const QString &pageKey) const
{
    // Both editors start from the current AudioDub flag.
    EffectEditor editor(m_audioDubEx);
    editor.setEditing(false);
    editor.showPage(pageKey);
    return editor;
}

EffectEditor VideoEffectsCreator::editEffectEditor(int row) const
{
    EffectEditor editor(m_audioDubEx);
    editor.setEditing(true);
    editor.setFunction(m_effects->line(row).text);
    return editor;
}

int VideoEffectsCreator::applyEditor(const EffectEditor &editor, const EffectLine &line,
                                     int selected)
{
    // The flag is taken before the row checks, so it changes even when an edit's row is out of
    // range and -1 is returned.
    if (editor.madeAudioDub())
        m_audioDubEx = editor.audioDubEx();
    if (!editor.editing())
        return m_effects->append(line);
    if (selected < 0 || selected >= m_effects->rowCount())
        return -1;
    m_effects->setLine(selected, line);
    return selected;
}

bool VideoEffectsCreator::writeScript(const QString &path)
{
    QString error;
    // The script gets a closing CRLF and is stored as UTF-8.
    const QByteArray bytes = (createAvs() + QStringLiteral("\r\n")).toUtf8();
    if (writeFileAtomically(path, bytes, &error))
        return true;
    prompt().tell(QStringLiteral("The AVS script file ") + path +
                  QStringLiteral(" could not be written: ") + error);
    return false;
}

QString VideoEffectsCreator::saveAs()
{
    setScriptDialog();
    const QString path = chooseSaveFile();
    // An empty path means the dialog was cancelled or the overwrite was refused.
    if (path.isEmpty())
        return {};
    return writeScript(path) ? path : QString();
}

QString VideoEffectsCreator::saveForItemsList()
{
    if (m_clips->rowCount() == 0) {
        prompt().tell(QStringLiteral("Files list is empty."));
        return {};
    }
    return saveAs();
}

QString VideoEffectsCreator::writeTestScript()
{
    const QString path = appDirPath(QStringLiteral("effects.avs"));
    return writeScript(path) ? path : QString();
}

QString VideoEffectsCreator::statusText() const
{
    return warningShown() ? QLatin1String(kWarningStatus) : QStringLiteral("Ready.");
}

} // namespace qm
