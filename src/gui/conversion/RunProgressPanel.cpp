/*
 * Builds the panel the run windows share: a tab widget with a Properties page the owning window
 * fills and a read-only, unwrapped log page, above a grid with labels and two bars for the current
 * item and the whole run. showRun copies a RunDisplay onto these widgets, clamping each bar value
 * into its bar's range. appendLog adds text at the end of the log. The error link stays hidden
 * until a RunDisplay sets errorLink; clicking it passes lastErrorPath() to openWithShell.
 */
#include "gui/conversion/RunProgressPanel.h"

#include "core/common/ShellOpen.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/RunDisplay.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// The fixed format replaces Qt's default "%p%", so the bar shows the text its owner sets rather
// than a percent it works out itself.
QProgressBar *makeBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setAlignment(Qt::AlignCenter);
    bar->setFormat(QStringLiteral("0 %"));
    return bar;
}

} // namespace

// The text is HTML-escaped before it goes into the anchor, so "A & B" shows as written. The href
// "#" is never followed; owners react to linkActivated instead.
QLabel *makeRunWindowLink(const QString &name, const QString &text, QWidget *parent)
{
    auto *link =
        new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    link->setObjectName(name);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

RunProgressPanel::RunProgressPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cTabControl1"));
    // Left empty here; the window holding the panel fills it through propertiesPage().
    m_propertiesPage = new QWidget(m_tabs);
    m_propertiesPage->setObjectName(QStringLiteral("TabProperties"));
    m_tabs->addTab(m_propertiesPage, QStringLiteral("Properties"));

    auto *logPage = new QWidget(m_tabs);
    logPage->setObjectName(QStringLiteral("TabLog"));
    auto *logLayout = new QVBoxLayout(logPage);
    m_logView = new QPlainTextEdit(logPage);
    m_logView->setObjectName(QStringLiteral("txtLog"));
    m_logView->setReadOnly(true);
    m_logView->setLineWrapMode(QPlainTextEdit::NoWrap);
    logLayout->addWidget(m_logView);
    m_tabs->addTab(logPage, QStringLiteral("Log"));
    layout->addWidget(m_tabs, 1);

    // Progress of the current item and of the run.
    auto *progress = new QGridLayout;
    m_currentLabel = new QLabel(QStringLiteral("Ready"), this);
    m_currentLabel->setObjectName(QStringLiteral("lblProgressCurrent"));
    // Plain text, so a file name holding '<' is shown as it is and not read as markup.
    m_currentLabel->setTextFormat(Qt::PlainText);
    m_currentBar = makeBar(QStringLiteral("XP_ProgressBarCurrent"), this);
    m_totalLabel = new QLabel(this);
    m_totalLabel->setObjectName(QStringLiteral("lblProgressTotal"));
    m_totalBar = makeBar(QStringLiteral("XP_ProgressBar1"), this);
    m_fpsLabel = new QLabel(QStringLiteral("FPS:0"), this);
    m_fpsLabel->setObjectName(QStringLiteral("lblFPS"));
    m_timeLeftLabel = new QLabel(QStringLiteral("Time Left: 00:00:00"), this);
    m_timeLeftLabel->setObjectName(QStringLiteral("lblTimeLeft"));
    m_errorLabel =
        makeRunWindowLink(QStringLiteral("lblError"),
                          QStringLiteral("An error appears, click here for more details."), this);
    m_errorLabel->hide();
    progress->addWidget(m_currentLabel, 0, 0, 1, 2);
    progress->addWidget(m_currentBar, 1, 0, 1, 2);
    progress->addWidget(m_totalLabel, 2, 0, 1, 2);
    progress->addWidget(m_totalBar, 3, 0, 1, 2);
    progress->addWidget(m_fpsLabel, 4, 0);
    progress->addWidget(m_timeLeftLabel, 4, 1, Qt::AlignRight);
    progress->addWidget(m_errorLabel, 5, 0, 1, 2);
    layout->addLayout(progress);

    connect(m_errorLabel, &QLabel::linkActivated, this, [] { openWithShell(lastErrorPath()); });
    // Index 1 is the Log page, the second tab added above. Switching to it scrolls to the bottom
    // so the newest lines show. Adding or reordering tabs means changing this index.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            m_logView->verticalScrollBar()->setValue(m_logView->verticalScrollBar()->maximum());
    });
}

void RunProgressPanel::showRun(const RunDisplay &shown)
{
    m_currentLabel->setText(shown.progressCurrent);
    // For example, an itemValue of 130 draws 100 and -5 draws 0. The bar's text comes from
    // itemText, not from the value.
    m_currentBar->setValue(std::clamp(shown.itemValue, 0, 100));
    m_currentBar->setFormat(shown.itemText);
    if (!shown.progressTotal.isEmpty())
        m_totalLabel->setText(shown.progressTotal);
    // The maximum is at least 1, because a 0-to-0 range makes Qt draw a busy bar. The value is
    // then clamped to that maximum: runValue 7 with runMax 5 draws 5, and runMax 0 gives a 0-to-1
    // bar.
    m_totalBar->setMaximum(std::max(1, shown.runMax));
    m_totalBar->setValue(std::clamp(shown.runValue, 0, m_totalBar->maximum()));
    m_totalBar->setFormat(shown.runText);
    m_fpsLabel->setText(shown.fps);
    m_timeLeftLabel->setText(shown.timeLeft);
    m_errorLabel->setVisible(shown.errorLink);
}

void RunProgressPanel::appendLog(const QString &line)
{
    // A lone CR (left in a log entry from an engine message) is not shown as a line end.
    QString text = line;
    // CR LF pairs become LF first so their CR survives as a line end, then any CR left alone is
    // dropped. For example, "a\r\nb\rc" becomes "a\nbc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.remove(QLatin1Char('\r'));
    // Inserting at End through a cursor adds no paragraph break, so text without a trailing line
    // end continues the last line. Setting the cursor back keeps the view at the newest text.
    QTextCursor cursor = m_logView->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    m_logView->setTextCursor(cursor);
}

} // namespace qm
