/*
 * Builds a three-tab dialog (Information, Range, IDv Tags) over an ItemPropertiesEditor, which
 * holds the item values, the navigation and the apply logic. showItem copies the editor's values
 * into the widgets with m_loading set, so the widgets' own signals do not mark the item changed.
 * User edits call changed(), which marks the editor, and the editor in turn drives the Apply
 * button through applyEnabledChanged. OK, Apply, << and >> all hand the current range and tag
 * entries to the editor, and each item the editor reports through itemShown refills the dialog.
 */
#include "gui/items/ItemPropertiesDialog.h"

#include "core/items/ItemPropertiesEditor.h"
#include "gui/common/NumbersOnlyKeyFilter.h"
#include "gui/common/ThemeIcon.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Equals 23:59:59. The pickers show a time of day, so longer values cannot be shown and are
// clamped to this.
constexpr qint64 kLastSecondOfPicker = 24 * 3600 - 1;

QLabel *namedLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The information values can be selected and copied with the mouse.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QTimeEdit *timePicker(const char *name, QWidget *parent)
{
    auto *picker = new QTimeEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

// Seconds are clamped to one day: -5 gives 00:00:00, and 90000 (25 hours) gives 23:59:59.
QTime timeOf(qint64 seconds)
{
    return QTime(0, 0).addSecs(int(std::clamp<qint64>(seconds, 0, kLastSecondOfPicker)));
}

// The reverse of timeOf within a day: 01:02:03 gives 3723.
qint64 secondsOf(const QTimeEdit *picker) { return QTime(0, 0).secsTo(picker->time()); }

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, Enter falls to OK, the one default button, and not to whichever
    // button has focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ItemPropertiesDialog::ItemPropertiesDialog(ItemsList *list, int row, QWidget *parent)
    : QDialog(parent), m_list(list), m_editor(new ItemPropertiesEditor(list, row, this))
{
    setObjectName(QStringLiteral("frmItemProperties"));
    setWindowTitle(QStringLiteral("Item Properties"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabItemProperties"));
    m_tabs->addTab(buildInformationPage(), themeIcon(QStringLiteral("dialog-information")),
                   QStringLiteral("Information"));
    m_tabs->addTab(buildRangePage(), themeIcon(QStringLiteral("x-office-calendar")),
                   QStringLiteral("Range"));
    // Index 1 is the Range tab; openPage relies on this same order of tabs.
    m_tabs->setTabToolTip(1, QStringLiteral("Range To Convert"));
    m_tabs->addTab(buildTagsPage(), themeIcon(QStringLiteral("text-x-generic")),
                   QStringLiteral("IDv Tags"));

    m_back = button("cmdBack", QStringLiteral("<<"), this);
    m_back->setToolTip(QStringLiteral("Previous item"));
    m_next = button("cmdNext", QStringLiteral(">>"), this);
    m_next->setToolTip(QStringLiteral("Next item"));
    m_ok = button("cmdOK", QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_apply = button("cmdApply", QStringLiteral("Apply"), this);
    // Apply starts disabled and afterwards follows the editor's applyEnabledChanged.
    m_apply->setEnabled(false);
    m_cancel = button("cmdCancel", QStringLiteral("Cancel"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // OK closes the dialog only when the editor accepts the entries; if it refuses, the dialog
    // stays open with the entries as typed.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_editor->apply(rangeEntry(), tags()))
            accept();
    });
    connect(m_apply, &QPushButton::clicked, this,
            [this] { m_editor->apply(rangeEntry(), tags()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_next, &QPushButton::clicked, this, [this] { stepBy(1); });
    connect(m_back, &QPushButton::clicked, this, [this] { stepBy(-1); });
    connect(m_editor, &ItemPropertiesEditor::applyEnabledChanged, m_apply,
            &QPushButton::setEnabled);
    // Each item the editor reports refills every tab and the navigation buttons.
    connect(m_editor, &ItemPropertiesEditor::itemShown, this, &ItemPropertiesDialog::showItem);

    // Fills the widgets for the starting row, or disables OK and the navigation when there is no
    // item.
    showItem();
}

ItemPropertiesDialog::~ItemPropertiesDialog() = default;

QWidget *ItemPropertiesDialog::buildInformationPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabInfo"));
    auto *form = new QFormLayout(page);

    m_fileName = new QLabel(page);
    m_fileName->setObjectName(QStringLiteral("lblFileName"));
    m_fileName->setToolTip(QStringLiteral("Open file with the external player"));
    // Rich text makes the file name a link; showItem HTML-escapes the name before wrapping it.
    m_fileName->setTextFormat(Qt::RichText);
    m_fileName->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Following the link emits externalPlayRequested with the item's source path; with no item,
    // nothing is sent.
    connect(m_fileName, &QLabel::linkActivated, this, [this] {
        if (m_editor->hasItem())
            emit externalPlayRequested(m_editor->values().sourcePath);
    });
    form->addRow(QStringLiteral("File Name:"), m_fileName);

    m_totalTime = namedLabel("lblTotalTime", page);
    m_videoCodec = namedLabel("lblVideoCodec", page);
    m_videoResolution = namedLabel("lblVideoReolution", page);
    m_videoFps = namedLabel("lblVideoFPS", page);
    m_bitrate = namedLabel("lblBitrate", page);
    m_audioCodec = namedLabel("lblAudioCodec", page);
    m_audioSample = namedLabel("lblAudioSamples", page);
    m_audioBitrate = namedLabel("lblAudioBitrate", page);
    m_audioChannels = namedLabel("lblAudioChannels", page);
    form->addRow(QStringLiteral("Total Time:"), m_totalTime);
    form->addRow(QStringLiteral("Video Codec:"), m_videoCodec);
    form->addRow(QStringLiteral("Video Resolution:"), m_videoResolution);
    form->addRow(QStringLiteral("Video FPS:"), m_videoFps);
    form->addRow(QStringLiteral("Bitrate:"), m_bitrate);
    form->addRow(QStringLiteral("Audio Codec:"), m_audioCodec);
    form->addRow(QStringLiteral("Audio Sample:"), m_audioSample);
    form->addRow(QStringLiteral("Audio Bitrate:"), m_audioBitrate);
    // The channels line has no caption of its own and sits under Audio Bitrate.
    form->addRow(QString(), m_audioChannels);
    return page;
}

QWidget *ItemPropertiesDialog::buildRangePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabRange"));
    auto *grid = new QGridLayout(page);

    const auto option = [page](const char *name, const char *text) {
        auto *b = new QRadioButton(QString::fromLatin1(text), page);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_allFile = option("ptnAllFile", "Convert all the file range");
    m_byTime = option("ptnConvertByTime", "Convert range by time");
    m_bySize = option("ptnConvertBySize", "Convert range by size");
    // All file is the default until showItem sets the item's own choice.
    m_allFile->setChecked(true);

    m_startLabel = new QLabel(QStringLiteral("Start after:"), page);
    m_startLabel->setObjectName(QStringLiteral("lblStartAfter"));
    m_untilLabel = new QLabel(QStringLiteral("Until:"), page);
    m_untilLabel->setObjectName(QStringLiteral("lblUntil"));
    m_startAfter = timePicker("dtStartAfter", page);
    m_until = timePicker("dtUntil", page);
    m_goToStart = new QToolButton(page);
    m_goToStart->setObjectName(QStringLiteral("cmdGoTSoStart"));
    m_goToStart->setText(QStringLiteral("<<"));
    m_goToStart->setToolTip(QStringLiteral("Go to start"));
    m_goToEnd = new QToolButton(page);
    m_goToEnd->setObjectName(QStringLiteral("cmdGoToEnd"));
    m_goToEnd->setText(QStringLiteral(">>"));
    m_goToEnd->setToolTip(QStringLiteral("Go to end"));

    m_sizeLabel = new QLabel(QStringLiteral("File size limit (MB):"), page);
    m_sizeLabel->setObjectName(QStringLiteral("lblFileSizeLimit"));
    m_sizeLimit = new QLineEdit(page);
    m_sizeLimit->setObjectName(QStringLiteral("txtFileSizeLimit"));
    m_sizeLimit->installEventFilter(new NumbersOnlyKeyFilter(m_sizeLimit));
    m_sizePresets = new QComboBox(page);
    m_sizePresets->setObjectName(QStringLiteral("cboFileSize"));
    for (const SizePreset &preset : sizePresets())
        m_sizePresets->addItem(QString::fromLatin1(preset.entry));
    // No preset shows as picked. Picking one only copies its megabytes into the limit box, which
    // stays editable.
    m_sizePresets->setCurrentIndex(-1);

    grid->addWidget(m_allFile, 0, 0, 1, 4);
    grid->addWidget(m_byTime, 1, 0, 1, 4);
    grid->addWidget(m_startLabel, 2, 0);
    grid->addWidget(m_startAfter, 2, 1);
    grid->addWidget(m_goToStart, 2, 2);
    grid->addWidget(m_untilLabel, 3, 0);
    grid->addWidget(m_until, 3, 1);
    grid->addWidget(m_goToEnd, 3, 2);
    grid->addWidget(m_bySize, 4, 0, 1, 4);
    grid->addWidget(m_sizeLabel, 5, 0);
    grid->addWidget(m_sizeLimit, 5, 1);
    grid->addWidget(m_sizePresets, 5, 2, 1, 2);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(3, 1);

    for (QRadioButton *b : {m_allFile, m_byTime, m_bySize}) {
        // Switching options emits toggled on the option turned off and on the one turned on. Only
        // the one turned on reacts, so changed runs once per switch.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            enableRangeControls();
            changed();
        });
    }
    for (QTimeEdit *picker : {m_startAfter, m_until}) {
        // A time past the item's length is pulled back before it counts as a change. Setting the
        // time in holdPicker re-enters this slot once, and that second pass finds nothing to pull
        // back.
        connect(picker, &QTimeEdit::timeChanged, this, [this, picker] {
            holdPicker(picker);
            changed();
        });
    }
    connect(m_goToStart, &QToolButton::clicked, this,
            [this] { m_startAfter->setTime(QTime(0, 0)); });
    connect(m_goToEnd, &QToolButton::clicked, this,
            [this] { m_until->setTime(timeOf(m_editor->values().totalSeconds)); });
    // textEdited fires only on typing and not on setText, so loading an item through showItem does
    // not mark a change here.
    connect(m_sizeLimit, &QLineEdit::textEdited, this, &ItemPropertiesDialog::changed);
    // activated fires only on a user's choice and not on setCurrentIndex(-1) in showItem.
    connect(m_sizePresets, &QComboBox::activated, this, [this](int index) {
        // Guards an index the preset list does not have.
        if (index < 0 || index >= sizePresets().size())
            return;
        m_sizeLimit->setText(QString::fromLatin1(sizePresets().at(index).megabytes));
        changed();
    });
    return page;
}

QWidget *ItemPropertiesDialog::buildTagsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabIDvTags"));
    auto *form = new QFormLayout(page);
    const auto tagBox = [this, page](const char *name) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        // The dialog watches the tag boxes, so that a click in one marks a change (see
        // eventFilter).
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &ItemPropertiesDialog::changed);
        return edit;
    };
    m_title = tagBox("txtIDvTitle");
    m_author = tagBox("txtIDvAuthor");
    m_comment = tagBox("txtIDvComment");
    form->addRow(QStringLiteral("Tag Title:"), m_title);
    form->addRow(QStringLiteral("Tag Author:"), m_author);
    form->addRow(QStringLiteral("Tag Comment:"), m_comment);
    return page;
}

bool ItemPropertiesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A click into a tag box counts as a change, as typing does.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == m_title || watched == m_author || watched == m_comment))
        changed();
    // The event goes on to the tag box as usual; the filter only watches.
    return QDialog::eventFilter(watched, event);
}

// Any page name other than Range or IDv Tags opens Information.
void ItemPropertiesDialog::openPage(const QString &page)
{
    if (page == QLatin1String("Range"))
        m_tabs->setCurrentIndex(1);
    else if (page == QLatin1String("IDv Tags"))
        m_tabs->setCurrentIndex(2);
    else
        m_tabs->setCurrentIndex(0);
}

RangeEntry ItemPropertiesDialog::rangeEntry() const
{
    RangeEntry entry;
    // By time wins over by size, and when neither is checked the choice is the whole file.
    entry.choice = m_byTime->isChecked()   ? RangeChoice::ByTime
                   : m_bySize->isChecked() ? RangeChoice::BySize
                                           : RangeChoice::AllFile;
    // The times and the size text are read whatever the choice, so the editor always gets all
    // three.
    entry.startSeconds = secondsOf(m_startAfter);
    entry.untilSeconds = secondsOf(m_until);
    entry.sizeLimitText = m_sizeLimit->text();
    return entry;
}

ItemTags ItemPropertiesDialog::tags() const
{
    return {m_title->text(), m_author->text(), m_comment->text()};
}

void ItemPropertiesDialog::showItem()
{
    // With no item the pages stay empty and only the range controls follow the default choice.
    if (!m_editor->hasItem()) {
        m_ok->setEnabled(false);
        m_next->setEnabled(false);
        m_back->setEnabled(false);
        enableRangeControls();
        return;
    }
    // m_loading keeps the setChecked and setTime calls below from marking the item changed through
    // their signals.
    m_loading = true;
    const ItemPropertiesValues &v = m_editor->values();
    setWindowTitle(v.caption);

    m_fileName->setText(
        QStringLiteral("<a href=\"play\">%1</a>").arg(v.info.fileName.toHtmlEscaped()));
    m_totalTime->setText(v.info.totalTime);
    m_videoCodec->setText(v.info.videoCodec);
    m_videoResolution->setText(v.info.videoResolution);
    m_videoFps->setText(v.info.videoFps);
    m_bitrate->setText(v.info.bitrate);
    m_audioCodec->setText(v.info.audioCodec);
    m_audioSample->setText(v.info.audioSample);
    m_audioBitrate->setText(v.info.audioBitrate);
    m_audioChannels->setText(v.info.audioChannels);

    m_title->setText(v.tags.title);
    m_author->setText(v.tags.author);
    m_comment->setText(v.tags.comment);

    const RangeEntry &r = v.range;
    m_allFile->setChecked(r.choice == RangeChoice::AllFile);
    m_byTime->setChecked(r.choice == RangeChoice::ByTime);
    m_bySize->setChecked(r.choice == RangeChoice::BySize);
    m_startAfter->setTime(timeOf(r.startSeconds));
    m_until->setTime(timeOf(r.untilSeconds));
    m_sizeLimit->setText(r.sizeLimitText);
    // Clears any preset left shown from the previous item.
    m_sizePresets->setCurrentIndex(-1);
    // Called outright, because setChecked emits nothing when the choice is the same as the
    // previous item's.
    enableRangeControls();

    m_next->setEnabled(m_editor->canGoNext());
    m_back->setEnabled(m_editor->canGoBack());
    m_loading = false;
}

void ItemPropertiesDialog::enableRangeControls()
{
    // The time controls work only with By time, and the size controls only with By size.
    const bool byTime = m_byTime->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_startLabel, m_untilLabel, m_startAfter,
                                                       m_until, m_goToStart, m_goToEnd})
        w->setEnabled(byTime);
    const bool bySize = m_bySize->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_sizeLabel, m_sizeLimit, m_sizePresets})
        w->setEnabled(bySize);
}

void ItemPropertiesDialog::holdPicker(QTimeEdit *picker)
{
    // Neither picker goes past the item's length.
    const qint64 held = heldToTotal(secondsOf(picker), m_editor->values().totalSeconds);
    if (held != secondsOf(picker))
        picker->setTime(timeOf(held));
}

void ItemPropertiesDialog::changed()
{
    // Edits made while showItem is loading are not passed on to the editor.
    if (!m_loading)
        m_editor->markChanged();
}

// Hands the editor the direction (+1 for >>, -1 for <<) together with the range and tag entries
// now on screen.
void ItemPropertiesDialog::stepBy(int delta) { m_editor->step(delta, rangeEntry(), tags()); }

} // namespace qm
