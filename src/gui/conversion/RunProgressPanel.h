#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;

namespace qm {

struct RunDisplay;

// The part every run window shares: the tabs cTabControl1 (the page TabProperties, which the
// window fills, and TabLog with txtLog) over the progress area lblProgressCurrent,
// XP_ProgressBarCurrent, lblProgressTotal, XP_ProgressBar1, lblFPS, lblTimeLeft and the link
// lblError (hidden; it opens last_error.txt). Showing the Log page scrolls to its end.
class RunProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit RunProgressPanel(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QWidget *propertiesPage() const { return m_propertiesPage; }
    QPlainTextEdit *logView() const { return m_logView; }
    QLabel *totalLabel() const { return m_totalLabel; }

    // Draws a run's shown state; an empty total text leaves lblProgressTotal as it is.
    void showRun(const RunDisplay &shown);
    // Appends a log line ("... CR LF") at the end of txtLog; a lone CR is not a line end.
    void appendLog(const QString &line);

private:
    QTabWidget *m_tabs = nullptr;
    QWidget *m_propertiesPage = nullptr;
    QPlainTextEdit *m_logView = nullptr;
    QLabel *m_currentLabel = nullptr;
    QProgressBar *m_currentBar = nullptr;
    QLabel *m_totalLabel = nullptr;
    QProgressBar *m_totalBar = nullptr;
    QLabel *m_fpsLabel = nullptr;
    QLabel *m_timeLeftLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
};

// A link label ("<a href="#">text</a>") as the run windows use them.
QLabel *makeRunWindowLink(const QString &name, const QString &text, QWidget *parent);

} // namespace qm
