#pragma once

#include "core/effects/EffectEditor.h"
#include "core/effects/EffectsListModel.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace qm {

class ItemsModel;

// The Video Effects window's state: the Video List (clips joined end to end, rows as the items
// grid writes them), the Effects List, g_bAudioDubEx and the window's commands, so that they
// run without widgets. Messages go through Prompt, dialogs through Dialogs.
class VideoEffectsCreator : public QObject {
    Q_OBJECT
public:
    // Adds paths to a grid through the adding routine (checks, probing, messages).
    using ClipAdder = std::function<void(const QStringList &paths, ItemsModel *target)>;

    explicit VideoEffectsCreator(QObject *parent = nullptr);

    ItemsModel *clips() const { return m_clips; }
    EffectsListModel *effects() const { return m_effects; }
    QStringList clipPaths() const;

    // g_bAudioDubEx: false when the window loads, set by each AudioDub effect confirmed.
    bool audioDubEx() const { return m_audioDubEx; }
    void setAudioDubEx(bool on) { m_audioDubEx = on; }

    // How paths reach the Video List; by default an ItemsAdder run on it.
    void setClipAdder(ClipAdder adder) { m_adder = std::move(adder); }

    // The script for the lists as they stand.
    QString createAvs() const;

    // Fills both lists from a script. A script that cannot be read leaves both lists as they
    // were and says so; false then.
    bool getAvsFile(const QString &path);

    // "Add Video File(s)": the open dialog, then the adding routine. True when the Video List
    // has rows afterwards (the effects menu is then offered).
    bool addClips();

    // Removes the selected rows; returns the row to make current (-1 when the list is empty):
    // the first row when none was current, else the current position kept within the list.
    int removeClips(const QList<int> &selected, int current);
    int removeEffects(const QList<int> &selected, int current);
    // Exchanges the selected clip with its neighbour; returns the row the clip moved to, or -1
    // when it cannot move.
    int moveClipUp(int selected);
    int moveClipDown(int selected);

    // A new editor for the page of the effects menu (a new effect) or for an existing line.
    EffectEditor newEffectEditor(const QString &pageKey) const;
    EffectEditor editEffectEditor(int row) const;
    // OK of an editor: the selected row replaced (editing) or a row appended. Returns the row
    // to select (-1 when nothing changed). An AudioDub effect sets g_bAudioDubEx.
    int applyEditor(const EffectEditor &editor, const EffectLine &line, int selected);

    // "Save As AVS": the save dialog and the overwrite question, then the script written.
    // The saved path, "" when cancelled or not written (a failed write is told).
    QString saveAs();
    // "Add": "Files list is empty." for an empty Video List, else saveAs(). The saved path
    // for the Items List, "" when the command ends.
    QString saveForItemsList();
    // "Run": the script written to AppDir/effects.avs, replacing an earlier one; its path, ""
    // when it could not be written (told).
    QString writeTestScript();

    // Writes the script atomically: a failed write leaves an old file whole and is told.
    bool writeScript(const QString &path);

    // The scripts need no AviSynth: the program reads them itself. The warning bar is kept for
    // form and never shown.
    static bool isAviSynthInstalled() { return true; }
    bool warningShown() const { return !isAviSynthInstalled(); }
    QString statusText() const;

    static const char *const kWarningText;
    static const char *const kWarningTooltip;
    static const char *const kWarningStatus;
    static const char *const kRequirementsTopic; // "Video Effects REQ"
    static const char *const kAboutTopic;        // "About Video Effects"

private:
    ItemsModel *m_clips;
    EffectsListModel *m_effects;
    bool m_audioDubEx = false;
    ClipAdder m_adder;
};

} // namespace qm
