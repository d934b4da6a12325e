#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QSlider;
class QToolBar;

namespace qm {

class PreviewController;

// A player's controls over a PreviewController, in one row: the toolbar `tlbrPlayButtons` with
// 24-pixel buttons and no captions ("Play", "Pause", "Stop" and, when asked for, a separator
// and "External Player"; each button's tooltip is its key), the slider `Slider1` and the
// labels `lblPos` "0:00:00", "/" and `lblTotal` "0:00:00".
class PlayerBar : public QWidget {
    Q_OBJECT
public:
    enum class External { Without, With };

    PlayerBar(PreviewController *controller, External external, QWidget *parent = nullptr);

    QAction *action(const QString &key) const;
    QSlider *slider() const { return m_slider; }

signals:
    // "External Player" was pressed.
    void externalRequested();

private:
    void showDisplays();

    PreviewController *m_controller;
    QToolBar *m_toolbar;
    QSlider *m_slider;
    QLabel *m_position;
    QLabel *m_total;
};

} // namespace qm
