#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace qm {

class PlayerBar;
class PreviewController;

// "frmExternalPlayer": plays one file in a window of its own, with the program's own (FFmpeg)
// player, beside whatever the preview plays. The black video area `picExternalScreen` over
// the controls (PlayerBar: Play, Pause, Stop, the slider and the position labels). It starts
// playing when opened; closing it stops the player and ends the window.
class ExternalPlayerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExternalPlayerWindow(const QString &file, QWidget *parent = nullptr);
    ~ExternalPlayerWindow() override;

    QString file() const { return m_file; }
    PreviewController *controller() const { return m_controller; }
    PlayerBar *playerBar() const { return m_bar; }
    // The message of the last failure to play, over the black screen; hidden while playing.
    QLabel *errorLabel() const { return m_error; }

private:
    QString m_file;
    QWidget *m_screen;
    PreviewController *m_controller;
    PlayerBar *m_bar;
    QLabel *m_error = nullptr;
};

// Opens a new external player window for the file and starts it; nothing for an empty path.
ExternalPlayerWindow *openExternalPlayer(const QString &file, QWidget *owner);

} // namespace qm
