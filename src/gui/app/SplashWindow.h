#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

namespace qm {

// The start-up window: borderless, 4020 x 1245 twips, centred, kept on top, not in the task
// bar. It shows the application title, "Version " with the program's full version and a status
// line, fades in through the window opacity and closes on a double-click.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);

    // Fades from transparent to opaque in 26 steps of about 5 ms (without blocking).
    void fadeIn();

    void setStatus(const QString &text);
    QString status() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_statusLabel = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};

// The splash while it is open (it deletes itself when closed).
extern QPointer<SplashWindow> g_splashWindow;

// Writes a start-up status line to the splash when AppOptions' displaySplash is on and the
// splash is still open; otherwise nothing happens.
void showStatus(const QString &text);

} // namespace qm
