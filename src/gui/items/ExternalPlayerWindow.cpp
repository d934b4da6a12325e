/*
 * Builds a top-level window that plays one file through a PreviewController of its own. The
 * controller is made with a player factory bound to the black screen widget, and a PlayerBar
 * serves as its controls. Whenever the controller switches player, the window connects that
 * player's error signal to show the message over the screen, and its stateChanged signal to hide
 * the message once playing. openExternalPlayer creates the window, shows it and starts it. Closing
 * the window deletes it, and its destructor stops playback.
 */
#include "gui/items/ExternalPlayerWindow.h"

#include "core/items/PreviewController.h"
#include "gui/common/WindowHelpers.h"
#include "gui/items/PlayerBar.h"
#include "gui/items/PreviewPlayerFactory.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

namespace {
// The window opens at this picture size plus the bar's height, and the screen can shrink to a
// quarter of it, 160 by 90.
constexpr QSize kScreenSize(640, 360);
}

ExternalPlayerWindow::ExternalPlayerWindow(const QString &file, QWidget *parent)
    : QWidget(parent, Qt::Window), m_file(file), m_screen(new QWidget(this)),
      m_controller(new PreviewController(previewPlayerFactory(m_screen), this)),
      m_bar(new PlayerBar(m_controller, PlayerBar::External::Without, this))
{
    setObjectName(QStringLiteral("frmExternalPlayer"));
    // Closing deletes the window, which runs the destructor and stops the player.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(file).fileName());
    setFormIcon32(this, QStringLiteral("AAA"));

    m_screen->setObjectName(QStringLiteral("picExternalScreen"));
    m_screen->setMinimumSize(kScreenSize / 4);
    setBackgroundColor(m_screen, Qt::black);

    // What went wrong is shown where the picture would be (a script that cannot be read names
    // its line there); the next Play hides it again.
    m_error = new QLabel(m_screen);
    m_error->setObjectName(QStringLiteral("lblExternalError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setStyleSheet(QStringLiteral("color: white; padding: 12px;"));
    m_error->hide();
    auto *screenLayout = new QVBoxLayout(m_screen);
    screenLayout->addWidget(m_error);
    // Connections are made for each player the controller hands over. A null player gets none.
    connect(m_controller, &PreviewController::playerChanged, this, [this](PreviewPlayer *player) {
        if (!player)
            return;
        connect(player, &PreviewPlayer::error, this, [this](const QString &message) {
            // Each CRLF pair becomes a single newline in the wrapped message.
            m_error->setText(QString(message).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            m_error->show();
        });
        connect(player, &PreviewPlayer::stateChanged, this, [this](PlayerState state) {
            if (state == PlayerState::Playing)
                m_error->hide();
        });
    });

    // The path is captured by value, so this controller only ever plays this one file.
    m_controller->setSourceProvider([file] { return file; });
    // The external player is always the program's own player, whatever the preview uses.
    m_controller->setKindProvider([] { return PlayerKind::Ffmpeg; });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_screen, 1);
    layout->addWidget(m_bar);
    resize(kScreenSize.width(), kScreenSize.height() + m_bar->sizeHint().height());
}

ExternalPlayerWindow::~ExternalPlayerWindow() { m_controller->playStop(); }

ExternalPlayerWindow *openExternalPlayer(const QString &file, QWidget *owner)
{
    // An empty path opens nothing and returns null.
    if (file.isEmpty())
        return nullptr;
    auto *window = new ExternalPlayerWindow(file, owner);
    window->show();
    // Playback is started only after the window is shown.
    window->controller()->playStart();
    return window;
}

} // namespace qm
