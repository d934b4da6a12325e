#pragma once

#include <QString>

#include <utility>

namespace qm {

// What a run window shows of its run below the tabs: the current item (lblProgressCurrent and
// XP_ProgressBarCurrent), the whole run (lblProgressTotal and XP_ProgressBar1), lblFPS,
// lblTimeLeft and whether the lblError link shows. A run controller keeps one and the window's
// RunProgressPanel draws it.
struct RunDisplay {
    QString progressCurrent = QStringLiteral("Ready");
    // Left as the window shows it while empty.
    QString progressTotal;
    QString fps = QStringLiteral("FPS:0");
    QString timeLeft = QStringLiteral("Time Left: 00:00:00");
    int itemValue = 0;
    QString itemText = QStringLiteral("0 %");
    int runValue = 0;
    int runMax = 100;
    QString runText = QStringLiteral("0 %");
    bool errorLink = false;
};

// A run controller's side of its RunDisplay: the window's RunProgressPanel reads it whole, tests
// one field at a time. The controller changes m_shown as its run goes.
class RunDisplayReadout {
public:
    QString progressCurrentText() const { return m_shown.progressCurrent; } // lblProgressCurrent
    QString progressTotalText() const { return m_shown.progressTotal; }     // lblProgressTotal
    QString fpsText() const { return m_shown.fps; }                         // lblFPS
    QString timeLeftText() const { return m_shown.timeLeft; }               // lblTimeLeft
    int itemBarValue() const { return m_shown.itemValue; }                  // XP_ProgressBarCurrent
    QString itemBarText() const { return m_shown.itemText; }
    int runBarValue() const { return m_shown.runValue; } // XP_ProgressBar1
    int runBarMaximum() const { return m_shown.runMax; }
    QString runBarText() const { return m_shown.runText; }
    bool errorLinkShown() const { return m_shown.errorLink; } // lblError
    // Everything above at once (RunProgressPanel draws it).
    const RunDisplay &shown() const { return m_shown; }

protected:
    explicit RunDisplayReadout(RunDisplay initial = {}) : m_shown(std::move(initial)) {}
    RunDisplay m_shown;
};

} // namespace qm
