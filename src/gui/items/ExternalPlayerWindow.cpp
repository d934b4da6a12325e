#include "gui/items/ExternalPlayerWindow.h"

#include "core/items/PreviewController.h"
#include "gui/common/WindowHelpers.h"
#include "gui/items/PlayerBar.h"
#include "gui/items/PreviewPlayerFactory.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace qm {

namespace {
constexpr QSize kScreenSize(640, 360);
}

ExternalPlayerWindow::ExternalPlayerWindow(const QString &file, QWidget *parent)
    : QWidget(parent, Qt::Window), m_file(file), m_screen(new QWidget(this)),
      m_controller(new PreviewController(previewPlayerFactory(m_screen), this)),
      m_bar(new PlayerBar(m_controller, PlayerBar::External::Without, this))
{
    setObjectName(QStringLiteral("frmExternalPlayer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(file).fileName());
    setFormIcon32(this, QStringLiteral("AAA"));

    m_screen->setObjectName(QStringLiteral("picExternalScreen"));
    m_screen->setMinimumSize(kScreenSize / 4);
    setBackgroundColor(m_screen, Qt::black);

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
    if (file.isEmpty())
        return nullptr;
    auto *window = new ExternalPlayerWindow(file, owner);
    window->show();
    window->controller()->playStart();
    return window;
}

} // namespace qm
