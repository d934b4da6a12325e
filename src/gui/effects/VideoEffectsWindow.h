#pragma once

#include "core/effects/VideoEffectsCreator.h"

#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;

namespace qm {

class EffectEditorDialog;
class EmptyListPanel;
class ItemsGridView;

// "gavs_frmMain", caption "Video Effects": the Video List (`cGrid1`, toolbar `tlbrTop`) and the
// Effects List (`cGrid2`, toolbar `cToolbar1` with the "Effects" drop-down), the empty hints
// `picEmptyMsg` and `picEmptyMsgEffects`, the AviSynth warning bar `picMsg` (kept, never shown:
// the program reads its own scripts), `cmdAdd`, `cmdExit` and the status bar. A thin view over
// a VideoEffectsCreator.
class VideoEffectsWindow : public QWidget {
    Q_OBJECT
public:
    explicit VideoEffectsWindow(QWidget *parent = nullptr);

    VideoEffectsCreator *creator() const { return m_creator; }
    QMenu *effectsMenu() const { return m_effectsMenu; }
    // Runs a toolbar command by its button key ("Add Video File(s)", "Edit", "Run", ...).
    void run(const QString &key);
    // The editor for a new effect of the effects menu's page `key`, shown modally.
    EffectEditorDialog *newEffect(const QString &key);
    // The editor for the selected effect line, shown without blocking this window (modal when
    // `modal`, as a double-click opens it).
    EffectEditorDialog *editEffect(int row, bool modal);
    // Fills both lists from a script.
    bool loadScript(const QString &path);
    QString statusText() const;

signals:
    // "Add" saved this script for the Items List.
    void scriptForItemsList(const QString &path);

private:
    QToolBar *makeToolbar(const char *name, const QList<QStringList> &buttons);
    void buildEffectsMenu();
    void showEffectsMenu();
    void updateHints();
    void placeHints();
    void selectClip(int row);
    void selectEffect(int row);
    int currentEffect() const;
    QList<int> selectedRows(QTableView *view) const;
    EffectEditorDialog *openEditor(const EffectEditor &editor, bool modal);
    void addScriptToItemsList();
    bool eventFilter(QObject *watched, QEvent *event) override;

    VideoEffectsCreator *m_creator;
    ItemsGridView *m_clips;
    QTableView *m_effects;
    QToolBar *m_clipBar = nullptr;
    QToolBar *m_effectBar = nullptr;
    QToolButton *m_effectsButton = nullptr;
    QMenu *m_effectsMenu;
    EmptyListPanel *m_clipsHint;
    QLabel *m_effectsHint;
    QFrame *m_warning;
    QLabel *m_status;
};

// Opens the Video Effects window over the main window (one at a time, kept while open) and
// fills it from a script when `script` is not empty.
VideoEffectsWindow *showVideoEffectsWindow(QWidget *mainWindow, const QString &script);

} // namespace qm
