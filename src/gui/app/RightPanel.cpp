/*
 * Builds the main window's right-hand panel as one fixed-width column: a preview container on top
 * (black screen area stacked directly on the player strip) and a read-only two-column grid below
 * it. setPlayerShown hides or shows that whole container at once. The grid has stretch 1, so it
 * takes whatever height the preview leaves, or the whole panel while the preview is hidden.
 */
#include "gui/app/RightPanel.h"

#include "gui/common/WindowHelpers.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm {

namespace {
// The twip sizes go through twipsToPixels; the two info-grid sizes below are already pixels and
// are passed straight to the header.
constexpr int kPanelWidth = 3480; // twips
constexpr int kScreenHeight = 2415;
constexpr int kPlayerBarHeight = 500; // the player's toolbar row
constexpr int kSliderRowHeight = 375; // the slider under it
constexpr int kGapAboveInfo = 80;
constexpr int kInfoColumnWidth = 100; // pixels
constexpr int kInfoRowHeight = 20;
} // namespace

RightPanel::RightPanel(QWidget *parent)
    : QWidget(parent), m_preview(new QWidget(this)), m_screen(new QWidget(m_preview)),
      m_playerBar(new QWidget(m_preview)), m_infoGrid(new QTableWidget(0, 2, this))
{
    setObjectName(QStringLiteral("PicControl"));
    setFixedWidth(twipsToPixels(kPanelWidth));

    m_preview->setObjectName(QStringLiteral("picPreview"));
    m_screen->setObjectName(QStringLiteral("picScreen"));
    m_screen->setFixedHeight(twipsToPixels(kScreenHeight));
    setBackgroundColor(m_screen, Qt::black);
    m_playerBar->setObjectName(QStringLiteral("picPlayerBar"));
    // The strip is one widget sized for both rows: 500 + 375 = 875 twips, about 58 pixels at 15
    // twips a pixel.
    m_playerBar->setFixedHeight(twipsToPixels(kPlayerBarHeight + kSliderRowHeight));
    auto *previewLayout = new QVBoxLayout(m_preview);
    // The 80-twip gap is the preview's own bottom margin, so it disappears with the preview and
    // the grid then starts at the panel's top.
    previewLayout->setContentsMargins(0, 0, 0, twipsToPixels(kGapAboveInfo));
    previewLayout->setSpacing(0);
    previewLayout->addWidget(m_screen);
    previewLayout->addWidget(m_playerBar);

    m_infoGrid->setObjectName(QStringLiteral("cGridInfo"));
    m_infoGrid->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_infoGrid->horizontalHeader()->setSectionsClickable(false);
    m_infoGrid->horizontalHeader()->setDefaultSectionSize(kInfoColumnWidth);
    // The first column stays 100 pixels wide and "Value" fills the rest of the fixed panel width.
    m_infoGrid->horizontalHeader()->setStretchLastSection(true);
    m_infoGrid->verticalHeader()->hide();
    m_infoGrid->verticalHeader()->setDefaultSectionSize(kInfoRowHeight);
    m_infoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_infoGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With the vertical policy Ignored, the grid's size hint cannot make the panel taller; it gets
    // only the height that is left.
    m_infoGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_preview);
    layout->addWidget(m_infoGrid, 1);
}

void RightPanel::setPlayerShown(bool shown) { m_preview->setVisible(shown); }

// isHidden() reads the widget's own flag, so the answer is right even before the panel or window
// has been shown.
bool RightPanel::playerShown() const { return !m_preview->isHidden(); }

} // namespace qm
