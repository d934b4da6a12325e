/*
 * Builds the non-modal progress dialog for adding files and turns every way of dismissing it into
 * one cancel request. The Cancel button, the close box and reject (Escape) all set a flag and emit
 * cancelClicked, and none of them closes the window. The adder drives it through setRange,
 * setValue and setStatus, and the code that created it deletes it when the add ends.
 */
#include "gui/items/AddingWindow.h"

#include "core/common/EditionProfile.h"
#include "core/settings/AppOptions.h"
#include "gui/items/ItemIcons.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

AddingWindow::AddingWindow(QWidget *owner)
    : QDialog(owner), m_status(new QLabel(QStringLiteral("Adding"), this)),
      m_progress(new QProgressBar(this)),
      m_cancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmStat"));
    setWindowTitle(QStringLiteral("Adding..."));
    setModal(false);
    m_status->setObjectName(QStringLiteral("lblStat"));
    m_status->setTextFormat(Qt::PlainText);
    m_progress->setObjectName(QStringLiteral("prgStat"));
    m_progress->setTextVisible(false);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    QPalette pal = palette();
    bool ok = false;
    // The edition's back colour is held as text. If it is not a number, the system window colour
    // stays, and a negative number also keeps it through colorFromOption.
    const qint32 back = editionProfile().backColor.toInt(&ok);
    if (ok)
        pal.setColor(QPalette::Window, colorFromOption(back, pal.color(QPalette::Window)));
    setPalette(pal);
    QPalette bar = m_progress->palette();
    bar.setColor(QPalette::Highlight,
                 colorFromOption(appOptions().appColor, bar.color(QPalette::Highlight)));
    m_progress->setPalette(bar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cancelButton);
    layout->addLayout(row);
    // 7125 x 1305 twips.
    setFixedSize(475, 87 + 30);
    connect(m_cancelButton, &QPushButton::clicked, this, &AddingWindow::requestCancel);
}

void AddingWindow::setStatus(const QString &text)
{
    // A long path is cut in the middle to fit the label. Before the label is laid out (width 50 or
    // less), 440 pixels are used. The title always gets the full text.
    m_status->setText(m_status->fontMetrics().elidedText(
        text, Qt::ElideMiddle, m_status->width() > 50 ? m_status->width() : 440));
    setWindowTitle(text);
}

void AddingWindow::setRange(int minimum, int maximum) { m_progress->setRange(minimum, maximum); }

void AddingWindow::setValue(int value) { m_progress->setValue(value); }

void AddingWindow::closeEvent(QCloseEvent *event)
{
    requestCancel();
    event->ignore(); // the add ends at its next step and closes the window itself
}

// Escape only asks to cancel; the dialog stays until the add deletes it.
void AddingWindow::reject() { requestCancel(); }

void AddingWindow::requestCancel()
{
    // The flag is there for polling through cancelRequested, and the signal reaches the connected
    // adder.
    m_cancel = true;
    emit cancelClicked();
}

} // namespace qm
