#include "gui/items/PlayerBar.h"

#include "core/items/ItemsModel.h"
#include "core/items/PreviewController.h"
#include "gui/common/ThemeIcon.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

namespace {
constexpr int kButtonIconSize = 24;
constexpr double kTimeFontScale = 0.8;

QLabel *makeLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // The strip is narrow: the times take a smaller type than the window's.
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * kTimeFontScale);
    label->setFont(font);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}
} // namespace

PlayerBar::PlayerBar(PreviewController *controller, External external, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_toolbar(new QToolBar(this)),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_position(makeLabel(controller->positionText(), QStringLiteral("lblPos"), this)),
      m_total(makeLabel(controller->totalText(), QStringLiteral("lblTotal"), this))
{
    m_toolbar->setObjectName(QStringLiteral("tlbrPlayButtons"));
    m_toolbar->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContentsMargins(0, 0, 0, 0);
    // Tight buttons, so that all of them and the slider fit the panel's width.
    m_toolbar->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; }"));
    m_toolbar->layout()->setSpacing(0);
    const auto addButton = [this](const char *key, const char *icon, auto slot) {
        const QString name = QString::fromLatin1(key);
        QAction *a = m_toolbar->addAction(themeIcon(QString::fromLatin1(icon)), name);
        a->setObjectName(name);
        a->setToolTip(name);
        connect(a, &QAction::triggered, this, slot);
    };
    addButton("Play", "media-playback-start", [this] { m_controller->playStart(); });
    addButton("Pause", "media-playback-pause", [this] { m_controller->playPause(); });
    addButton("Stop", "media-playback-stop", [this] { m_controller->playStop(); });
    if (external == External::With) {
        m_toolbar->addSeparator();
        addButton("External Player", "video-x-generic", [this] { emit externalRequested(); });
    }

    m_slider->setObjectName(QStringLiteral("Slider1"));
    m_slider->setRange(0, 0);
    m_slider->setMinimumWidth(kButtonIconSize);
    // Dragging shows the position at once and seeks where the slider is let go; a click on the
    // groove or a key seeks at once.
    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int seconds) { m_position->setText(secondsAsTimeString(seconds)); });
    connect(m_slider, &QSlider::sliderReleased, this,
            [this] { m_controller->seekTo(m_slider->value()); });
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            QMetaObject::invokeMethod(
                this, [this] { m_controller->seekTo(m_slider->value()); }, Qt::QueuedConnection);
    });

    // The toolbar never folds its buttons away behind an extension arrow.
    m_toolbar->setMinimumWidth(m_toolbar->sizeHint().width());
    // Two rows: the buttons with the position and length beside them, the slider under them
    // over the panel's whole width.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 4, 0);
    buttons->setSpacing(1);
    buttons->addWidget(m_toolbar);
    buttons->addStretch(1);
    buttons->addWidget(m_position);
    buttons->addWidget(makeLabel(QStringLiteral("/"), QStringLiteral("lblSlash"), this));
    buttons->addWidget(m_total);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(m_slider);

    connect(controller, &PreviewController::displaysChanged, this, &PlayerBar::showDisplays);
    showDisplays();
}

QAction *PlayerBar::action(const QString &key) const
{
    return m_toolbar->findChild<QAction *>(key);
}

void PlayerBar::showDisplays()
{
    m_slider->setMaximum(m_controller->sliderMaximum());
    m_total->setText(m_controller->totalText());
    // The user's drag wins over the poll until the slider is let go.
    if (m_slider->isSliderDown())
        return;
    m_slider->setValue(m_controller->sliderValue());
    m_position->setText(m_controller->positionText());
}

} // namespace qm
