#pragma once

#include <QString>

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

} // namespace qm
