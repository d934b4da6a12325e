/*
 * Builds the Options dialog: a tree of four page names selects one of four pages in a stacked
 * widget, and the title band shows the chosen name. The constructor builds every control, calls
 * getOptions() and fills the controls from appOptions(). OK gathers the controls into a copy of
 * AppOptions with formValues() and passes it to saveOptions(); the dialog closes only when the
 * options were stored. The chosen colors and sound path are held in members until OK, and each
 * color pick is also stored at once. Hiding stops a sound that the Test button started.
 */
#include "gui/settings/OptionsDialog.h"

#include "core/common/AppPaths.h"
#include "core/common/DestinationFolder.h"
#include "core/common/Dialogs.h"
#include "core/common/FileSystem.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/conversion/EndOfRunServices.h"
#include "core/settings/RegistryRoutines.h"
#include "core/settings/SaveOptions.h"
#include "core/settings/UserSettings.h"
#include "gui/common/OleColor.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/common/ThemeIcon.h"
#include "gui/common/WindowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// Each name is at once the tree node's text, the page's object name and the title text. showPage
// finds a page by its node text, so these must stay equal.
const QString kGeneral = QStringLiteral("General");
const QString kEvents = QStringLiteral("Events");
const QString kView = QStringLiteral("View");
const QString kTags = QStringLiteral("IDv Tags");

// Where "Add" beside the sound starts: the desktop's sounds when there are any.
const QString kSystemSounds = QStringLiteral("/usr/share/sounds");

// The page area has a fixed size, so switching pages never resizes the dialog.
constexpr int kTreeWidth = 130;
constexpr int kPageWidth = 420;
constexpr int kPageHeight = 300;

QString tagsExplanation()
{
    const QStringList lines{QStringLiteral("Explanation:"),
                            QString(),
                            QStringLiteral("[file_name] - The source file name."),
                            QStringLiteral("[source_extension] - The source file extension."),
                            QStringLiteral("[convert_extension] - The destination file extension."),
                            QStringLiteral("[123] - The item to convert number.")};
    // The text ends with a trailing newline after the last line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void paintSwatch(QPushButton *swatch, qint32 color)
{
    // The stored OLE color is converted to a QColor and set as the button's background through a
    // style sheet.
    swatch->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid "
                                         "palette(dark); }")
                              .arg(oleColorToQColor(color).name()));
}

} // namespace

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // Only a title bar and a close button are kept in the window frame.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFormIcon32(this, QStringLiteral("AAA"));
    build();
    // The controls are built first because loadControls() writes into them; openPage() comes last
    // to show the General page.
    getOptions();
    loadControls();
    openPage(kGeneral);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::build()
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvwOptions"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setFixedWidth(kTreeWidth);
    const QList<QPair<QString, QString>> nodes{{kGeneral, QStringLiteral("preferences-system")},
                                               {kEvents, QStringLiteral("x-office-calendar")},
                                               {kView, QStringLiteral("preferences-desktop")},
                                               {kTags, QStringLiteral("text-x-generic")}};
    // Nodes are added in the same order as the pages in m_pages, although showPage matches pages
    // by name, not by index.
    for (const auto &[name, icon] : nodes) {
        auto *node = new QTreeWidgetItem(m_tree, QStringList{name});
        node->setIcon(0, themeIcon(icon));
    }
    // currentItemChanged passes the new item first; the lambda takes only that one.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { showPage(node); });

    m_titleBand = new QWidget(this);
    m_titleBand->setObjectName(QStringLiteral("picTitle"));
    m_titleBand->setAutoFillBackground(true);
    m_title = makeTitleLabel(kGeneral, QStringLiteral("lblTitle"), 1.2, m_titleBand);
    auto *bandLayout = new QHBoxLayout(m_titleBand);
    bandLayout->addWidget(m_title);

    m_pages = new QStackedWidget(this);
    m_pages->setFixedSize(kPageWidth, kPageHeight);
    m_pages->addWidget(buildGeneralPage());
    m_pages->addWidget(buildEventsPage());
    m_pages->addWidget(buildViewPage());
    m_pages->addWidget(buildTagsPage());

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::okClicked);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *right = new QVBoxLayout;
    right->addWidget(m_titleBand);
    right->addWidget(m_pages);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    applyProfileBackColor(this);
}

// The page has no parent until it is added to m_pages. Its layout is a QVBoxLayout, which the page
// builders rely on when they cast page->layout().
QWidget *OptionsDialog::newPage(const QString &name, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(caption, page);
    label->setObjectName(QStringLiteral("lblCaption"));
    layout->addWidget(label);
    return page;
}

// The parent must already have a layout; each box goes below the widgets added before it.
QCheckBox *OptionsDialog::addCheck(const char *name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    parent->layout()->addWidget(box);
    return box;
}

QWidget *OptionsDialog::buildGeneralPage()
{
    QWidget *page = newPage(kGeneral, QStringLiteral("General:"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    layout->addWidget(new QLabel(QStringLiteral("Items List Main Directory:"), page));
    m_toPath = new QComboBox(page);
    m_toPath->setObjectName(QStringLiteral("txtToPath"));
    m_toPath->setEditable(true);
    m_toPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *select = new QPushButton(QStringLiteral("..."), page);
    select->setObjectName(QStringLiteral("cmdSelectFolder"));
    select->setToolTip(QStringLiteral("Select a new directory"));
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, &OptionsDialog::selectFolder);
    auto *row = new QHBoxLayout;
    row->addWidget(m_toPath);
    row->addWidget(select);
    layout->addLayout(row);
    m_openFolderLink =
        new QLabel(QStringLiteral("<a href=\"open\">Open destination folder</a>"), page);
    m_openFolderLink->setObjectName(QStringLiteral("lblOpenDestFolder"));
    connect(m_openFolderLink, &QLabel::linkActivated, this, &OptionsDialog::openFolder);
    layout->addWidget(m_openFolderLink, 0, Qt::AlignRight);

    m_openAddMenu = addCheck("chkOpenAddMenu",
                             QStringLiteral("Open Add menu when click on \u2018Add\u2019"), page);
    m_displaySplash = addCheck("chkDisplaySplash", QStringLiteral("Display splash screen"), page);
    m_closeAddWindow = addCheck("chkCloseAddWindowAfterAddingFiles",
                                QStringLiteral("Close 'Add' window after adding files"), page);

    auto *player = new QGroupBox(QStringLiteral("Video Player:"), page);
    m_directShow = new QRadioButton(QStringLiteral("Based on MS-DirectShow"), player);
    m_directShow->setObjectName(QStringLiteral("ptnBasedonMSDirectShow"));
    m_ffmpeg = new QRadioButton(QStringLiteral("Based on FFMPEG"), player);
    m_ffmpeg->setObjectName(QStringLiteral("ptnBasedonFFMpeg"));
    auto *playerLayout = new QVBoxLayout(player);
    playerLayout->addWidget(m_directShow);
    playerLayout->addWidget(m_ffmpeg);
    layout->addWidget(player);

    // "1".."4" store their number, "Automatic" 0.
    auto *simultaneousLabel = new QLabel(QStringLiteral("Simultaneous conversions:"), page);
    simultaneousLabel->setObjectName(QStringLiteral("lblSimultaneousConversions"));
    m_simultaneous = new QComboBox(page);
    m_simultaneous->setObjectName(QStringLiteral("cboSimultaneousConversions"));
    // Each entry carries its number as item data, which formValues() stores and loadControls()
    // looks up with findData.
    for (int n = 1; n <= kMostSimultaneous; ++n)
        m_simultaneous->addItem(QString::number(n), n);
    m_simultaneous->addItem(QStringLiteral("Automatic"), kSimultaneousAutomatic);
    simultaneousLabel->setBuddy(m_simultaneous);
    auto *simultaneousRow = new QHBoxLayout;
    simultaneousRow->addWidget(simultaneousLabel);
    simultaneousRow->addWidget(m_simultaneous);
    simultaneousRow->addStretch();
    layout->addLayout(simultaneousRow);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildEventsPage()
{
    QWidget *page = newPage(
        kEvents, QStringLiteral("The default events when the converting process has done:"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());

    m_playSound = addCheck("chkPlaySound", QStringLiteral("Play sound"), page);
    // The sound path, Add and Test follow the box as it changes; loadControls() calls
    // followPlaySound() itself for the starting state.
    connect(m_playSound, &QCheckBox::toggled, this, &OptionsDialog::followPlaySound);
    m_playAtEnd = new QLineEdit(page);
    m_playAtEnd->setObjectName(QStringLiteral("txtPlayAtEnd"));
    // Read only: the path changes only through Add, which calls showSound().
    m_playAtEnd->setReadOnly(true);
    m_addSound = new QPushButton(QStringLiteral("Add"), page);
    m_addSound->setObjectName(QStringLiteral("cmdAddSound"));
    m_addSound->setAutoDefault(false);
    connect(m_addSound, &QPushButton::clicked, this, &OptionsDialog::addSound);
    m_testSound = new QPushButton(QStringLiteral("Test"), page);
    m_testSound->setObjectName(QStringLiteral("cmdTestSound"));
    m_testSound->setAutoDefault(false);
    connect(m_testSound, &QPushButton::clicked, this, &OptionsDialog::testSound);
    auto *soundRow = new QHBoxLayout;
    soundRow->addWidget(m_playAtEnd);
    soundRow->addWidget(m_addSound);
    soundRow->addWidget(m_testSound);
    layout->addLayout(soundRow);

    m_noticeApp = addCheck("chkNoticeApp", QStringLiteral("Notice application "), page);
    m_appNotice = new QPlainTextEdit(page);
    m_appNotice->setObjectName(QStringLiteral("txtAppNotice"));
    // Tab moves focus out of the box instead of typing a tab into the command line.
    m_appNotice->setTabChangesFocus(true);
    m_appNotice->setFixedHeight(60);
    auto *testNotice = new QPushButton(QStringLiteral("Test"), page);
    testNotice->setObjectName(QStringLiteral("cmdTestNotice"));
    testNotice->setToolTip(QStringLiteral("Start the command line now, as at the end of a run"));
    testNotice->setAutoDefault(false);
    connect(testNotice, &QPushButton::clicked, this, &OptionsDialog::testNotice);
    auto *noticeRow = new QHBoxLayout;
    noticeRow->addWidget(m_appNotice);
    noticeRow->addWidget(testNotice, 0, Qt::AlignTop);
    layout->addLayout(noticeRow);

    m_openDestFolder =
        addCheck("chkOpenDestFolder", QStringLiteral("Open destination folder"), page);
    m_turnOffComputer = addCheck("chkTurnOffComputer", QStringLiteral("Turn off computer"), page);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildViewPage()
{
    QWidget *page = newPage(kView, QStringLiteral("General view settings:"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    m_displayTitle = addCheck("chkDisplayTitle", QStringLiteral("Display Title"), page);
    // Shown: the preview plays in the right panel, and this is how a user turns it off or on.
    m_displayPlayer = addCheck("chkDisplayPlayer", QStringLiteral("Display player"), page);
    m_displayGridHotTrack =
        addCheck("chkDisplayGridHotTrack", QStringLiteral("Display grid hot track"), page);
    m_displayGridLine = addCheck("chkDisplayGridLine", QStringLiteral("Display grid lines"), page);

    auto *colors = new QGridLayout;
    // Each swatch is a flat-sized button painted by showColors(); clicking it opens the color
    // dialog.
    const auto swatch = [page](const char *name) {
        auto *button = new QPushButton(page);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(40, 20);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    m_appColorSwatch = swatch("picColor");
    m_fontColorSwatch = swatch("picTextColor");
    connect(m_appColorSwatch, &QPushButton::clicked, this, &OptionsDialog::pickAppColor);
    connect(m_fontColorSwatch, &QPushButton::clicked, this, &OptionsDialog::pickFontColor);
    colors->addWidget(m_appColorSwatch, 0, 0);
    colors->addWidget(new QLabel(QStringLiteral("Application Color"), page), 0, 1);
    colors->addWidget(m_fontColorSwatch, 1, 0);
    colors->addWidget(new QLabel(QStringLiteral("Font Color"), page), 1, 1);
    colors->setColumnStretch(2, 1);
    layout->addLayout(colors);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildTagsPage()
{
    QWidget *page = newPage(kTags, QStringLiteral("Default IDv tags:"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    auto *grid = new QGridLayout;
    // Each call puts a label and an edit on the next row after the rows the grid already holds.
    const auto edit = [page, grid](const char *name, const QString &label) {
        auto *box = new QLineEdit(page);
        box->setObjectName(QString::fromLatin1(name));
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(label, page), row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    m_idvTitle = edit("txtIDvTitle", QStringLiteral("Tag Title:"));
    m_idvAuthor = edit("txtIDvAuthor", QStringLiteral("Tag Author:"));
    m_idvComment = edit("txtIDvComment", QStringLiteral("Tag Comment:"));
    layout->addLayout(grid);
    auto *explanation = new QLabel(tagsExplanation(), page);
    explanation->setObjectName(QStringLiteral("lblTagsExplanation"));
    explanation->setTextFormat(Qt::PlainText);
    layout->addWidget(explanation);
    layout->addStretch();
    return page;
}

// Fills every page from the current options; the dialog keeps no copy of its own beyond the colors
// and the sound path.
void OptionsDialog::loadControls()
{
    const AppOptions &o = appOptions();
    m_closeAddWindow->setChecked(o.closeAddWindowAfterAddingFiles);
    m_displayPlayer->setChecked(o.displayPlayer);
    m_displayGridHotTrack->setChecked(o.displayGridHotTrack);
    m_displayTitle->setChecked(o.displayTitle);
    m_displayGridLine->setChecked(o.displayGridLine);
    m_appColor = o.appColor;
    m_fontColor = o.fontColor;
    showColors();
    (o.videoPlayerMode == 1 ? m_directShow : m_ffmpeg)->setChecked(true);
    const int simultaneous = m_simultaneous->findData(o.simultaneousConversions);
    // A stored count with no entry falls back to the first entry. For example, a stored 7 gives
    // findData -1, so index 0 ("1") is shown.
    m_simultaneous->setCurrentIndex(simultaneous < 0 ? 0 : simultaneous);
    m_displaySplash->setChecked(o.displaySplash);
    m_openAddMenu->setChecked(o.openAddMenu);

    m_openDestFolder->setChecked(o.openDestFolderAtEnd);
    m_turnOffComputer->setChecked(o.turnOffComputer);
    m_playSound->setChecked(o.playSound);
    // Called directly because setChecked emits toggled only when the state changes, and an
    // unchanged box would leave the sound row in its built state.
    followPlaySound();
    showSound(o.playAtEnd);
    m_noticeApp->setChecked(o.noticeApp);
    m_appNotice->setPlainText(o.appNotice);

    m_idvTitle->setText(o.idvTitle);
    m_idvAuthor->setText(o.idvAuthor);
    m_idvComment->setText(o.idvComment);

    // The list offers the history; the text is the Items List main directory itself, so an
    // untouched box leaves the lists where they are.
    loadPathHistory(m_toPath);
    // An empty stored directory shows the application's "Main/" folder.
    m_toPath->setEditText(o.toPath.isEmpty() ? appDirPath(QStringLiteral("Main/")) : o.toPath);
}

AppOptions OptionsDialog::formValues() const
{
    // Starts from the current options, so values not on the form keep their stored values.
    AppOptions form = appOptions();
    form.displayPlayer = m_displayPlayer->isChecked();
    form.displayGridHotTrack = m_displayGridHotTrack->isChecked();
    form.displayTitle = m_displayTitle->isChecked();
    form.displayGridLine = m_displayGridLine->isChecked();
    form.appColor = m_appColor;
    form.fontColor = m_fontColor;
    form.closeAddWindowAfterAddingFiles = m_closeAddWindow->isChecked();
    form.displaySplash = m_displaySplash->isChecked();
    form.openAddMenu = m_openAddMenu->isChecked();
    form.videoPlayerMode = m_directShow->isChecked() ? 1 : 0;
    form.simultaneousConversions = m_simultaneous->currentData().toInt();
    // Takes the edit text as typed, whether or not it matches an entry in the history list.
    form.toPath = m_toPath->currentText();
    form.openDestFolderAtEnd = m_openDestFolder->isChecked();
    form.turnOffComputer = m_turnOffComputer->isChecked();
    form.playSound = m_playSound->isChecked();
    // Comes from m_soundPath, because the line edit shows only the file name.
    form.playAtEnd = m_soundPath;
    form.noticeApp = m_noticeApp->isChecked();
    form.appNotice = m_appNotice->toPlainText();
    form.idvTitle = m_idvTitle->text();
    form.idvAuthor = m_idvAuthor->text();
    form.idvComment = m_idvComment->text();
    return form;
}

// An unknown name falls back to the first node. showPage is called directly because setCurrentItem
// emits no change when the node is already current.
void OptionsDialog::openPage(const QString &name)
{
    QTreeWidgetItem *node = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && !node; ++i) {
        if (m_tree->topLevelItem(i)->text(0) == name)
            node = m_tree->topLevelItem(i);
    }
    if (!node)
        node = m_tree->topLevelItem(0);
    m_tree->setCurrentItem(node);
    showPage(node);
}

// The title holds the current node's text, which is also the page name.
QString OptionsDialog::currentPage() const { return m_title->text(); }

void OptionsDialog::showPage(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString name = node->text(0);
    m_title->setText(name);
    // Pages are direct children of the stacked widget. A node with no matching page changes the
    // title but leaves the old page shown.
    if (auto *page = m_pages->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        m_pages->setCurrentWidget(page);
}

void OptionsDialog::showColors()
{
    // The title band takes the application color as its background and the font color as its text;
    // the link color is set against the same background.
    const QColor back = oleColorToQColor(m_appColor);
    setTitleBandColors(m_titleBand, m_title, back, oleColorToQColor(m_fontColor));
    setLinkColor(m_openFolderLink, back);
    paintSwatch(m_appColorSwatch, m_appColor);
    paintSwatch(m_fontColorSwatch, m_fontColor);
}

void OptionsDialog::showSound(const QString &path)
{
    m_soundPath = path;
    // The box shows only the file name; the tooltip keeps the full path.
    m_playAtEnd->setText(getFileNameFromPath(path));
    m_playAtEnd->setToolTip(path);
}

void OptionsDialog::followPlaySound()
{
    const bool on = m_playSound->isChecked();
    m_playAtEnd->setEnabled(on);
    m_addSound->setEnabled(on);
    m_testSound->setEnabled(on);
}

void OptionsDialog::pickAppColor()
{
    const long color = dialogs().showColorDialog(DialogCentre::Owner);
    // A negative result means the color dialog was cancelled, and nothing changes.
    if (color < 0)
        return;
    m_appColor = qint32(color);
    showColors();
    // Stored at once, not on OK, and on top of the value formValues() passes later.
    storeDisplayColor(OptionsColor::Application, m_appColor);
}

void OptionsDialog::pickFontColor()
{
    const long color = dialogs().showColorDialog(DialogCentre::Owner);
    if (color < 0)
        return;
    m_fontColor = qint32(color);
    storeDisplayColor(OptionsColor::Font, m_fontColor);
    showColors();
    // Emitted after the color is stored and shown, with the converted QColor.
    emit fontColorChanged(oleColorToQColor(m_fontColor));
}

void OptionsDialog::addSound()
{
    // The shared file dialog settings are overwritten on every call before the dialog opens.
    FileDialogSettings &s = fileDialogSettings();
    s.title = QStringLiteral("Select files");
    s.filter = {{QStringLiteral("media files (*.wav; *.mp3)"), QStringLiteral("*.wav; *.mp3")},
                {QStringLiteral("mp3 (*.mp3)"), QStringLiteral("*.mp3")},
                {QStringLiteral("wav (*.wav)"), QStringLiteral("*.wav")}};
    s.defaultExtension.clear();
    FileDialogResult result;
    {
        // The system sounds folder is the start folder only when it exists; the override lasts
        // only for the block around the dialog call.
        const QString start =
            isFolder(kSystemSounds) ? kSystemSounds + QLatin1Char('/') : QString();
        const LastPathOverride startIn(start);
        result = dialogs().showOpenFileDialog(DialogCentre::Owner);
    }
    if (result.cancelled || result.fileNames.isEmpty())
        return;
    // Only the first chosen file is kept, joined to the folder the dialog returned.
    showSound(QDir(result.folder).filePath(result.fileNames.first()));
}

void OptionsDialog::testSound()
{
    if (m_soundPath.isEmpty())
        return;
    // The flag lets hideEvent stop the sound when the dialog goes away.
    m_soundTested = true;
    soundPlayer().play(m_soundPath);
}

void OptionsDialog::testNotice()
{
    // The trimmed text is run as one command line; an empty box does nothing, and a failed start
    // is told along with the line.
    const QString line = m_appNotice->toPlainText().trimmed();
    if (line.isEmpty())
        return;
    if (!commandStarter().start(line))
        prompt().tell(QStringLiteral("The command line could not be started:\r\n\r\n") + line);
}

void OptionsDialog::selectFolder()
{
    const QString folder = chooseDestinationFolder(m_toPath->currentText());
    // An empty result means no folder was chosen, and the box is left alone.
    if (folder.isEmpty())
        return;
    // The history list is reloaded first and the text set after it, so the chosen folder is the
    // text shown.
    loadPathHistory(m_toPath);
    m_toPath->setEditText(folder);
}

void OptionsDialog::openFolder()
{
    // The opened folder is recorded in the path history, which is then reloaded below.
    const QString folder = openDestinationFolder(m_toPath->currentText(), RecordInHistory::Yes);
    if (folder.isEmpty())
        return;
    loadPathHistory(m_toPath);
    m_toPath->setEditText(folder);
}

void OptionsDialog::okClicked()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const SaveOptionsResult result = saveOptions(formValues());
    QGuiApplication::restoreOverrideCursor();
    // Emitted even when storing failed, carrying whether the lists folder changed.
    emit optionsApplied(result.listsFolderChanged);
    if (!result.stored) {
        // The choices stay in the dialog, so nothing the user set is lost.
        prompt().tell(QStringLiteral("The options could not be saved to '") + settingsFilePath() +
                      QStringLiteral("'.\r\n\r\nThe options that could not be written keep "
                                     "their old values."));
        return;
    }
    accept();
}

void OptionsDialog::hideEvent(QHideEvent *event)
{
    // Covers OK, Cancel and the close button, since each of them hides the dialog.
    if (m_soundTested) {
        m_soundTested = false;
        soundPlayer().stop();
    }
    QDialog::hideEvent(event);
}

} // namespace qm
