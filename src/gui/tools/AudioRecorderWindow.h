#pragma once

#include "core/tools/AudioRecorder.h"

#include <QWidget>

namespace qm {

// "g_frmMicRecorder", caption "Audio Recorder": device, destination file and format lists, the
// recorder and player buttons, the level meter, the position slider and labels, the results
// log, Add, Exit and Help. A thin view over an AudioRecorder.
class AudioRecorderWindow : public QWidget {
    Q_OBJECT
public:
    // `recorder` is not owned; it must outlive the window.
    explicit AudioRecorderWindow(WaveRecorder *recorder, QWidget *parent = nullptr);

    AudioRecorder *logic() const { return m_logic; }

signals:
    // Add accepted this file for the Items List.
    void fileForItemsList(const QString &path);

private:
    void addToItemsList();
    void closeEvent(QCloseEvent *event) override;

    AudioRecorder *m_logic;
    bool m_closed = false;
};

// Opens the Audio Recorder over the main window (one at a time) with the program's recorder.
AudioRecorderWindow *showAudioRecorderWindow(QWidget *mainWindow);

} // namespace qm
