/*
 * A top-level window with two lists: video clips in an ItemsGridView and effects in a QTableView.
 * Both are views over models owned by a VideoEffectsCreator, which holds all the state. Toolbar
 * actions go through run() by their button text. The effects menu and double-clicks open an
 * EffectEditorDialog through openEditor, whose lineMade signal writes the result back into the
 * creator. Hint overlays are shown over empty lists by updateHints whenever a model changes, and
 * are recentred when a viewport is resized. showVideoEffectsWindow keeps a single instance through
 * a QPointer.
 */
#include "gui/effects/VideoEffectsWindow.h"

#include "core/app/HelpTopics.h"
#include "core/common/Prompt.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "gui/common/ThemeIcon.h"
#include "gui/common/WindowHelpers.h"
#include "gui/effects/EffectEditorDialog.h"
#include "gui/effects/EffectIcons.h"
#include "gui/items/AddVideoFilesToList.h"
#include "gui/items/EmptyListPanel.h"
#include "gui/items/ExternalPlayerWindow.h"
#include "gui/items/ItemsGridView.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// 9000 x 7500 twips.
constexpr int kWidth = twipsToPixels(9000);
constexpr int kHeight = twipsToPixels(7500);

// The Video List's columns: the items grid's, without Progress and COL_PERCENT.
struct ClipColumn {
    // An ItemsGridView column index and its starting width in pixels.
    int column;
    int width;
};
// The constructor hides every other column of the grid.
constexpr ClipColumn kShownClipColumns[] = {
    {ColInc, 26}, {ColFile, 180}, {ColTime, 60}, {ColSize, 80}, {ColRange, 120}};

// Paints the effect's icon in the Icon column.
class EffectIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Default painting runs first. Then, in the icon column only, a 16x16 icon is centred in the
    // cell. For a cell (0,0,26,24) the centre is (12,11), so the icon box starts at (4,3). A null
    // icon leaves the default painting alone.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != EffectsListModel::ColIcon)
            return;
        const QIcon icon = effectIcon(index.data(EffectsListModel::EffectIconRole).toInt());
        if (icon.isNull())
            return;
        const QRect box(option.rect.center() - QPoint(8, 8), QSize(16, 16));
        icon.paint(painter, box);
    }
};

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The pointer becomes null when the window is deleted on close, so the next showVideoEffectsWindow
// builds a new window.
QPointer<VideoEffectsWindow> g_window;

} // namespace

VideoEffectsWindow::VideoEffectsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_creator(new VideoEffectsCreator(this)),
      m_clips(new ItemsGridView(this)), m_effects(new QTableView(this)),
      m_effectsMenu(new QMenu(this)), m_clipsHint(new EmptyListPanel(m_clips->viewport())),
      m_effectsHint(
          new QLabel(QStringLiteral("Add video effects to here."), m_effects->viewport())),
      m_warning(new QFrame(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("gavs_frmMain"));
    setWindowTitle(QStringLiteral("Video Effects"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFormIcon32(this, QStringLiteral("AAA"));
    // The creator adds files through the GUI helper, with this window as the parent for any
    // dialogs.
    m_creator->setClipAdder([this](const QStringList &paths, ItemsModel *target) {
        addVideoFilesToList(paths, target, this);
    });

    QWidget *band = makeTitleBand(QStringLiteral("Video Effects (AVS File Creator)"),
                                  QStringLiteral("Add many effects to your destination video files "
                                                 "using this fast AVS (AviSynth) File Creator."),
                                  this);

    // The AviSynth warning bar, hidden for good.
    m_warning->setObjectName(QStringLiteral("picMsg"));
    m_warning->setFrameShape(QFrame::StyledPanel);
    m_warning->setToolTip(QLatin1String(VideoEffectsCreator::kWarningTooltip));
    auto *warningText = new QLabel(QLatin1String(VideoEffectsCreator::kWarningText), m_warning);
    warningText->setObjectName(QStringLiteral("lblMsg"));
    auto *warningLayout = new QHBoxLayout(m_warning);
    warningLayout->addWidget(warningText);
    // A click on the warning bar reaches eventFilter, which opens the requirements help topic.
    m_warning->installEventFilter(this);
    m_warning->setVisible(m_creator->warningShown());

    // Video List.
    m_clipBar =
        makeToolbar("tlbrTop", {{"Add Video File(s)", "Add Direct Show Video File(s)", "list-add"},
                                {"Remove", "Remove Item", "list-remove"},
                                {"Move Up", "Move Item Up", "go-up"},
                                {"Move Down", "Move Item Down", "go-down"},
                                {"Help", "Help", "help-browser"}});
    m_clips->setModel(m_creator->clips());
    // Every column is hidden first, then only the listed columns are shown again with their
    // widths.
    for (int c = 0; c < ItemColumnCount; ++c)
        m_clips->setColumnHidden(c, true);
    for (const ClipColumn &c : kShownClipColumns) {
        m_clips->setColumnHidden(c.column, false);
        m_clips->setColumnWidth(c.column, c.width);
    }
    m_clips->horizontalHeader()->setStretchLastSection(true);
    m_clipsHint->setAddOrDragText(QStringLiteral("Add video files to here."));
    connect(m_clips, &ItemsGridView::filesDropped, this, [this](const QStringList &paths) {
        addVideoFilesToList(paths, m_creator->clips(), this);
        updateHints();
    });
    // This signal-to-signal connection makes a drop on the empty-list panel fire the grid's
    // filesDropped, so the handler above runs for both.
    connect(m_clipsHint, &EmptyListPanel::filesDropped, m_clips, &ItemsGridView::filesDropped);

    // Effects List.
    m_effectBar = makeToolbar("cToolbar1", {{"Edit", "Edit Effect", "accessories-text-editor"},
                                            {"Remove", "Remove Effect", "list-remove"},
                                            {"Run", "Test", "media-playback-start"},
                                            {"Save As AVS", "Save As...", "document-new"}});
    buildEffectsMenu();
    m_effectsButton = new QToolButton(m_effectBar);
    m_effectsButton->setObjectName(QStringLiteral("Effects"));
    m_effectsButton->setText(QStringLiteral("Effects"));
    m_effectsButton->setToolTip(QStringLiteral("Effects List"));
    m_effectsButton->setIcon(themeIcon(QStringLiteral("applications-multimedia")));
    m_effectsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_effectsButton->setMenu(m_effectsMenu);
    m_effectsButton->setPopupMode(QToolButton::InstantPopup);
    // The Effects menu button goes before the first action. If the bar had no actions, value(0)
    // would return null and the widget would be appended instead.
    m_effectBar->insertWidget(m_effectBar->actions().value(0), m_effectsButton);

    m_effects->setObjectName(QStringLiteral("cGrid2"));
    m_effects->setModel(m_creator->effects());
    m_effects->setItemDelegate(new EffectIconDelegate(m_effects));
    m_effects->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_effects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_effects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_effects->setShowGrid(false);
    m_effects->setWordWrap(false);
    m_effects->verticalHeader()->hide();
    m_effects->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_effects->verticalHeader()->setDefaultSectionSize(24);
    m_effects->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_effects->horizontalHeader()->setStretchLastSection(true);
    // Only the first two columns get set widths; the last column stretches.
    for (int c = 0; c < 2; ++c)
        m_effects->setColumnWidth(c, EffectsListModel::columnWidth(c));
    // A double-click opens the editor as an application-modal dialog.
    connect(m_effects, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { editEffect(index.row(), true); });
    m_effectsHint->setObjectName(QStringLiteral("picEmptyMsgEffects"));
    m_effectsHint->setAlignment(Qt::AlignCenter);
    m_effectsHint->setFrameShape(QFrame::StyledPanel);
    m_effectsHint->setAutoFillBackground(true);
    m_effectsHint->setMargin(8);
    // The hint is sized to its text now, so placeHints centres a rectangle of its natural size.
    m_effectsHint->adjustSize();

    // Buttons and status bar.
    auto *addButton = new QPushButton(QStringLiteral("Add"), this);
    addButton->setObjectName(QStringLiteral("cmdAdd"));
    addButton->setToolTip(QStringLiteral("Save the script and add it to the Items List"));
    auto *exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("cmdExit"));
    connect(addButton, &QPushButton::clicked, this, &VideoEffectsWindow::addScriptToItemsList);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("cStatusBar1"));
    statusBar->setSizeGripEnabled(false);
    m_status->setObjectName(QStringLiteral("StatusPanel1"));
    m_status->setText(m_creator->statusText());
    statusBar->addWidget(m_status, 1);
    // Clicks on the status bar are handled in eventFilter.
    statusBar->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton);
    buttons->addWidget(exitButton);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 6);
    body->addWidget(m_warning);
    body->addWidget(boldLabel(QStringLiteral("Video List:"), this));
    body->addWidget(m_clipBar);
    body->addWidget(m_clips, 1);
    body->addWidget(boldLabel(QStringLiteral("Effects List:"), this));
    body->addWidget(m_effectBar);
    body->addWidget(m_effects, 1);
    body->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body, 1);
    layout->addWidget(statusBar);
    resize(kWidth, kHeight);

    // Any insert, removal or reset in either model refreshes both hints.
    for (QAbstractItemModel *model : {static_cast<QAbstractItemModel *>(m_creator->clips()),
                                      static_cast<QAbstractItemModel *>(m_creator->effects())}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &VideoEffectsWindow::updateHints);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &VideoEffectsWindow::updateHints);
        connect(model, &QAbstractItemModel::modelReset, this, &VideoEffectsWindow::updateHints);
    }
    // The viewport filters catch resizes so the hints stay centred.
    m_clips->viewport()->installEventFilter(this);
    m_effects->viewport()->installEventFilter(this);
    updateHints();
}

// Each button entry is {text, tooltip, icon name}. The text is also the action's objectName and
// its command key. Actions on tlbrTop run their key as it is; other bars prefix "Effects ", so
// run() can tell the two Remove buttons apart.
QToolBar *VideoEffectsWindow::makeToolbar(const char *name, const QList<QStringList> &buttons)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QLatin1String(name));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    for (const QStringList &b : buttons) {
        QAction *action = bar->addAction(themeIcon(b.at(2)), b.at(0));
        action->setObjectName(b.at(0));
        action->setToolTip(b.at(1));
        const QString key = b.at(0);
        if (bar->objectName() == QLatin1String("tlbrTop"))
            connect(action, &QAction::triggered, this, [this, key] { run(key); });
        else
            connect(action, &QAction::triggered, this,
                    [this, key] { run(QStringLiteral("Effects ") + key); });
    }
    return bar;
}

// One entry per effect page, named by the page key. Each entry starts a new effect of that kind.
void VideoEffectsWindow::buildEffectsMenu()
{
    m_effectsMenu->setObjectName(QStringLiteral("mnuEffects"));
    for (const EffectPage &page : effectPages()) {
        QAction *entry = m_effectsMenu->addAction(effectIcon(page.icon), page.key);
        entry->setObjectName(page.key);
        const QString key = page.key;
        connect(entry, &QAction::triggered, this, [this, key] { newEffect(key); });
    }
}

// The menu is only popped up while its button is visible.
void VideoEffectsWindow::showEffectsMenu()
{
    if (m_effectsButton && m_effectsButton->isVisible())
        m_effectsButton->showMenu();
}

// "Effects " is eight characters, so "Effects Remove" becomes "Remove". While the AviSynth warning
// is shown, every clip-bar command, Help included, opens the requirements topic instead.
void VideoEffectsWindow::run(const QString &key)
{
    const bool clipBar = !key.startsWith(QLatin1String("Effects "));
    const QString command = clipBar ? key : key.mid(8);
    if (clipBar && m_creator->warningShown()) {
        openHelpTopic(QLatin1String(VideoEffectsCreator::kRequirementsTopic));
        return;
    }
    if (clipBar) {
        if (command == QLatin1String("Add Video File(s)")) {
            // The effects menu opens 10 ms after a successful add, from the event loop, once this
            // command has returned.
            if (m_creator->addClips())
                QTimer::singleShot(10, this, &VideoEffectsWindow::showEffectsMenu);
        } else if (command == QLatin1String("Remove")) {
            // removeClips returns the row to select next; selectClip clears the selection when
            // that row is out of range.
            const int current =
                m_clips->currentIndex().isValid() ? m_clips->currentIndex().row() : -1;
            selectClip(m_creator->removeClips(selectedRows(m_clips), current));
        } else if (command == QLatin1String("Move Up")) {
            // With no current clip, row() is -1 and goes to the creator unchanged. A negative
            // result means nothing moved, so the selection stays as it is.
            const int moved = m_creator->moveClipUp(m_clips->currentIndex().row());
            if (moved >= 0)
                selectClip(moved);
        } else if (command == QLatin1String("Move Down")) {
            const int moved = m_creator->moveClipDown(m_clips->currentIndex().row());
            if (moved >= 0)
                selectClip(moved);
        } else if (command == QLatin1String("Help")) {
            openHelpTopic(QLatin1String(VideoEffectsCreator::kAboutTopic));
        }
    } else if (command == QLatin1String("Edit")) {
        // Edit opens the current effect, or row 0 when none is current, as a non-modal dialog. It
        // does nothing on an empty list.
        if (m_creator->effects()->rowCount() > 0)
            editEffect(qMax(0, currentEffect()), false);
    } else if (command == QLatin1String("Remove")) {
        selectEffect(m_creator->removeEffects(selectedRows(m_effects), currentEffect()));
    } else if (command == QLatin1String("Run")) {
        // An empty script path means there is nothing to play.
        const QString script = m_creator->writeTestScript();
        if (!script.isEmpty())
            openExternalPlayer(script, this);
    } else if (command == QLatin1String("Save As AVS")) {
        m_creator->saveAs();
    }
    // The hints are refreshed after every command, whichever branch ran.
    updateHints();
}

EffectEditorDialog *VideoEffectsWindow::newEffect(const QString &key)
{
    return openEditor(m_creator->newEffectEditor(key), true);
}

// A row outside the list returns null without opening anything. The wait cursor covers the time
// taken to build the editor from the stored effect.
EffectEditorDialog *VideoEffectsWindow::editEffect(int row, bool modal)
{
    if (row < 0 || row >= m_creator->effects()->rowCount())
        return nullptr;
    selectEffect(row);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EffectEditor editor = m_creator->editEffectEditor(row);
    QApplication::restoreOverrideCursor();
    return openEditor(editor, modal);
}

// The dialog deletes itself when closed. lineMade is emitted before it closes, so dialog->editor()
// still exists inside the lambda. The row returned by applyEditor is then selected.
EffectEditorDialog *VideoEffectsWindow::openEditor(const EffectEditor &editor, bool modal)
{
    auto *dialog = new EffectEditorDialog(editor, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    connect(dialog, &EffectEditorDialog::lineMade, this, [this, dialog](const EffectLine &line) {
        selectEffect(m_creator->applyEditor(dialog->editor(), line, currentEffect()));
        updateHints();
    });
    // Centred on the screen.
    dialog->show();
    // The dialog is shown first so its frame geometry includes the window decorations. It is then
    // centred on the available area of its screen.
    if (const QScreen *screen = dialog->screen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    return dialog;
}

// Returns whether the script was read. The first clip is selected only after a successful read
// that produced clips.
bool VideoEffectsWindow::loadScript(const QString &path)
{
    const bool read = m_creator->getAvsFile(path);
    if (read && m_creator->clips()->rowCount() > 0)
        selectClip(0);
    updateHints();
    return read;
}

QString VideoEffectsWindow::statusText() const { return m_status->text(); }

// While the AviSynth warning is shown, OK opens the requirements topic and stops. Cancel goes on
// and saves anyway. An empty path means nothing was saved, and the window stays open.
void VideoEffectsWindow::addScriptToItemsList()
{
    if (m_creator->warningShown()) {
        const QString text = QStringLiteral("AviSynth is not installed on this machine. The AVS "
                                            "script file may not be converted by the program. ") +
                             QStringLiteral("\r\n\r\nClick OK for more details...");
        if (prompt().ask(text, PromptButtons::OkCancel) == PromptAnswer::Ok) {
            openHelpTopic(QLatin1String(VideoEffectsCreator::kRequirementsTopic));
            return;
        }
    }
    const QString path = m_creator->saveForItemsList();
    if (path.isEmpty())
        return;
    emit scriptForItemsList(path);
    if (ItemsList *main = mainItemsList())
        addVideoFilesToList({path}, main->model(), parentWidget());
    close();
}

void VideoEffectsWindow::updateHints()
{
    m_clipsHint->setVisible(m_creator->clips()->rowCount() == 0);
    m_effectsHint->setVisible(m_creator->effects()->rowCount() == 0);
    placeHints();
}

// For example, a 160x40 hint over a 400x200 viewport: the viewport centre (199,99) less the hint
// centre (79,19) puts the hint at (120,80).
void VideoEffectsWindow::placeHints()
{
    const auto centre = [](QWidget *hint, QWidget *over) {
        QRect r = hint->rect();
        r.moveCenter(over->rect().center());
        hint->move(r.topLeft());
    };
    centre(m_clipsHint, m_clips->viewport());
    centre(m_effectsHint, m_effects->viewport());
}

// A row outside the list clears the selection. Otherwise the file cell becomes the current index,
// so later currentIndex() calls return this row.
void VideoEffectsWindow::selectClip(int row)
{
    if (row < 0 || row >= m_creator->clips()->rowCount()) {
        m_clips->clearSelection();
        return;
    }
    m_clips->selectRow(row);
    m_clips->setCurrentIndex(m_creator->clips()->index(row, ColFile));
}

// Same rule as selectClip, with the effect column as the current cell.
void VideoEffectsWindow::selectEffect(int row)
{
    if (row < 0 || row >= m_creator->effects()->rowCount()) {
        m_effects->clearSelection();
        return;
    }
    m_effects->selectRow(row);
    m_effects->setCurrentIndex(m_creator->effects()->index(row, EffectsListModel::ColEffect));
}

int VideoEffectsWindow::currentEffect() const
{
    const QModelIndex current = m_effects->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Returns only rows that are wholly selected, in the order the selection model reports them. The
// list is empty when the view has no selection model.
QList<int> VideoEffectsWindow::selectedRows(QTableView *view) const
{
    QList<int> rows;
    if (!view->selectionModel())
        return rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

// The event is never consumed. A mouse release on the warning bar, or on the status bar while the
// status is not "Ready.", opens the requirements topic.
bool VideoEffectsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize &&
        (watched == m_clips->viewport() || watched == m_effects->viewport()))
        placeHints();
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool warning = watched == m_warning;
        const bool status =
            qobject_cast<QStatusBar *>(watched) && m_status->text() != QLatin1String("Ready.");
        if (warning || status)
            openHelpTopic(QLatin1String(VideoEffectsCreator::kRequirementsTopic));
    }
    return QWidget::eventFilter(watched, event);
}

// The window is created once, as a child window of the main window. A non-empty script is loaded
// even into an existing window, which is then shown, raised and activated.
VideoEffectsWindow *showVideoEffectsWindow(QWidget *mainWindow, const QString &script)
{
    if (!g_window)
        g_window = new VideoEffectsWindow(mainWindow);
    if (!script.isEmpty())
        g_window->loadScript(script);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

} // namespace qm
