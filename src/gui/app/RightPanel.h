#pragma once

#include <QWidget>

class QTableWidget;

namespace qm {

// The main window's right-hand panel `PicControl`, 3480 twips wide:
//   [picPreview]  the preview, shown with the option "Display player": the black video area
//                 [picScreen] (2415 twips high) and under it the strip [picPlayerBar]: a
//                 500-twip row for the player's toolbar and position labels, a 375-twip row
//                 for its slider
//   [cGridInfo]   the information grid (columns "Property" and "Value"), 80 twips below the
//                 preview, or from the panel's top while the preview is hidden
class RightPanel : public QWidget {
    Q_OBJECT
public:
    explicit RightPanel(QWidget *parent = nullptr);

    void setPlayerShown(bool shown);
    bool playerShown() const;

    QWidget *screen() const { return m_screen; }
    QWidget *playerBar() const { return m_playerBar; }
    QTableWidget *infoGrid() const { return m_infoGrid; }

private:
    QWidget *m_preview;
    QWidget *m_screen;
    QWidget *m_playerBar;
    QTableWidget *m_infoGrid;
};

} // namespace qm
