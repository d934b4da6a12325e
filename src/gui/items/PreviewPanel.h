#pragma once

#include <QObject>

class QTableWidget;

namespace qm {

class FileInfoPanel;
class ItemsList;
class MainWindow;
class PlayerBar;
class PreviewController;
struct FileInfoRow;

// The main window's preview and information panel, in its right panel: the player's controls
// (PlayerBar with "External Player") in the player strip, the player's video in the black
// screen, and the selected item's lines in the information grid `cGridInfo`. The preview plays
// the selected item with the player the "VideoPlayerMode" option names; "External Player"
// plays it in a window of its own while the preview goes on.
class PreviewPanel : public QObject {
    Q_OBJECT
public:
    PreviewPanel(MainWindow *main, ItemsList *list);

    PreviewController *controller() const { return m_controller; }
    FileInfoPanel *info() const { return m_info; }
    PlayerBar *playerBar() const { return m_bar; }

    // "External Player": the selected item in an external player window.
    void playExternal();

private:
    void showInfo(const QList<FileInfoRow> &rows);

    MainWindow *m_main;
    ItemsList *m_list;
    PreviewController *m_controller;
    FileInfoPanel *m_info;
    PlayerBar *m_bar;
    QTableWidget *m_grid;
};

// Puts the preview into the main window's right panel over the window's items list. Returns the
// panel (owned by the window); nullptr before the window has its items list.
PreviewPanel *installPreviewPanel(MainWindow *main);

// The main window's preview panel, or nullptr before installPreviewPanel.
PreviewPanel *previewPanelOf(const MainWindow *main);

} // namespace qm
