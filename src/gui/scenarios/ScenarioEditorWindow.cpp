/*
 * Builds the Scenario editor dialog as a view over the ScenarioEditorModel it owns. Each list
 * field gets a combo, each number field gets a digits-only line edit, and each field can have
 * labels; all of these are kept in per-field arrays indexed by the field's integer value. User
 * edits go straight to the model, and every "changed" signal from the model runs refresh(), which
 * writes the model's indices, texts and enabled flags back into the widgets with their signals
 * blocked, so the write-back does not feed into the model again. Closing only hides the window
 * unless the program is exiting, and a modal edit ends in hideEvent, which emits editingFinished.
 */
#include "gui/scenarios/ScenarioEditorWindow.h"

#include "core/common/AppState.h"
#include "core/scenarios/ScenarioStore.h"
#include "gui/common/NumbersOnlyKeyFilter.h"
#include "gui/common/OleColor.h"
#include "gui/common/WindowHelpers.h"
#include "gui/scenarios/NewScenarioDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

using F = ScenarioField;

namespace {
// The window that scenarioEditorWindow() returns: it is set at the end of construction and cleared
// only by the destructor of that same window.
ScenarioEditorWindow *g_window = nullptr;
} // namespace

// Loading stays on while the widgets are built and filled by the first refresh(), so the model
// runs no reactions to that initial state. The changed and scenarioAccepted connections are made
// after that first refresh.
ScenarioEditorWindow::ScenarioEditorWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmConvertProperites"));
    setWindowTitle(QStringLiteral("Converting Scenarios Ediitor"));
    setFormIcon32(this, QStringLiteral("AAA"));
    m_model.setLoading(true);
    build();
    refresh();
    connect(&m_model, &ScenarioEditorModel::changed, this, &ScenarioEditorWindow::refresh);
    connect(&m_model, &ScenarioEditorModel::scenarioAccepted, this,
            &ScenarioEditorWindow::scenarioAccepted);
    // The accepted name is kept for hideEvent, which reports it through editingFinished when a
    // modal edit ends; editScenarioModal clears it beforehand, so an edit that ends without OK
    // reports an empty name.
    connect(&m_model, &ScenarioEditorModel::scenarioAccepted, this,
            [this](const QString &name) { m_acceptedName = name; });
    m_model.setLoading(false);
    // The model becomes the installed Scenario editor. The destructor removes it only while it is
    // still the installed one, so an editor installed later is left in place.
    installScenarioEditor(&m_model);
    g_window = this;
}

ScenarioEditorWindow::~ScenarioEditorWindow()
{
    if (g_window == this)
        g_window = nullptr;
    if (scenarioEditor() == &m_model)
        installScenarioEditor(nullptr);
}

// A field may own several labels; all of them are greyed together with the field in refresh().
// Labels made directly in build() belong to no field and are never greyed.
QLabel *ScenarioEditorWindow::addLabel(const QString &name, const QString &text, F field)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    m_labels[int(field)].append(label);
    return label;
}

// The items are the model's entry list for the field, so a row index here is the model's list
// index. activated fires only on a user choice, not on setCurrentIndex from refresh().
QComboBox *ScenarioEditorWindow::addCombo(F field, const QString &name)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->addItems(ScenarioEditorModel::listEntries(field));
    m_combos[int(field)] = combo;
    connect(combo, &QComboBox::activated, this,
            [this, field](int index) { m_model.chooseListEntry(field, index); });
    return combo;
}

// textEdited fires only for user typing, not for setText from refresh(). The key filter is
// parented to the edit, so it is deleted with the edit.
QLineEdit *ScenarioEditorWindow::addEdit(F field, const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setFixedWidth(80);
    edit->installEventFilter(new NumbersOnlyKeyFilter(edit));
    m_edits[int(field)] = edit;
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString &text) { m_model.setNumberText(field, text); });
    return edit;
}

void ScenarioEditorWindow::build()
{
    // Title strip.
    auto *titleStrip = new QWidget(this);
    titleStrip->setObjectName(QStringLiteral("picTitle"));
    auto *title = makeTitleLabel(QStringLiteral("Converting Scenarios Editor"),
                                 QStringLiteral("lblTitle"), 1.3, titleStrip);
    auto *titleLayout = new QHBoxLayout(titleStrip);
    titleLayout->addWidget(title);
    applyProfileBackColor(this);
    colorTitleBandFromOptions(titleStrip, title);

    // Toolbar: Save, separator, New, separator, Erase.
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("tlbrConvertButtons"));
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_save = m_toolbar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                  QStringLiteral("Save Scenario"), this,
                                  &ScenarioEditorWindow::saveScenario);
    m_save->setToolTip(QStringLiteral("Save current values to current scenario"));
    m_toolbar->addSeparator();
    m_new = m_toolbar->addAction(style()->standardIcon(QStyle::SP_FileIcon),
                                 QStringLiteral("New Scenario"), this,
                                 &ScenarioEditorWindow::newScenario);
    m_new->setToolTip(QStringLiteral("Save current values to a new scenario"));
    m_toolbar->addSeparator();
    m_erase = m_toolbar->addAction(style()->standardIcon(QStyle::SP_TrashIcon),
                                   QStringLiteral("Erase Scenario"), this,
                                   &ScenarioEditorWindow::eraseScenario);
    m_erase->setToolTip(QStringLiteral("Erase current scenario"));
    m_save->setObjectName(QStringLiteral("cmdSaveScenario"));
    m_new->setObjectName(QStringLiteral("cmdNewScenario"));
    m_erase->setObjectName(QStringLiteral("cmdEraseScenario"));

    // Scenario, format and name template.
    m_scens = new QComboBox(this);
    m_scens->setObjectName(QStringLiteral("cboScens"));
    connect(m_scens, &QComboBox::activated, this,
            [this](int index) { m_model.chooseScenario(index); });
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Converting Scenarios:"), this), 0, 0);
    head->addWidget(m_scens, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Destination Format:"), this), 1, 0);
    head->addWidget(addCombo(F::ConvertTo, QStringLiteral("cboConvertTo")), 1, 1);
    head->addWidget(new QLabel(QStringLiteral("File Name:"), this), 2, 0);
    head->addWidget(addCombo(F::Prefix, QStringLiteral("cboPrefix")), 2, 1);
    head->setColumnStretch(1, 1);

    // Video.
    auto *video = new QGroupBox(QStringLiteral("Video"), this);
    video->setObjectName(QStringLiteral("fraVideo"));
    auto *vg = new QGridLayout(video);
    m_videoCodecLabel = new QLabel(QStringLiteral("Video Codec:"), this);
    m_videoCodecLabel->setObjectName(QStringLiteral("lblVideoCodec"));
    vg->addWidget(m_videoCodecLabel, 0, 0);
    vg->addWidget(addCombo(F::VideoCodec, QStringLiteral("cboVideoCodec")), 0, 1, 1, 2);

    vg->addWidget(addLabel(QStringLiteral("lblVideoResolution"),
                           QStringLiteral("Video Resolution:"), F::VideoResolution),
                  1, 0);
    // Page 0 is the resolution combo and page 1 is the manual X/Y panel; refresh() switches
    // between them from isManualRes().
    m_resolutionStack = new QStackedWidget(this);
    m_resolutionStack->addWidget(
        addCombo(F::VideoResolution, QStringLiteral("cboVideoResolution")));
    m_manualResPanel = new QWidget(this);
    m_manualResPanel->setObjectName(QStringLiteral("PicManualRes"));
    auto *manual = new QHBoxLayout(m_manualResPanel);
    manual->setContentsMargins(0, 0, 0, 0);
    manual->addWidget(
        addLabel(QStringLiteral("lblManualResX"), QStringLiteral("X:"), F::ManualResX));
    manual->addWidget(addEdit(F::ManualResX, QStringLiteral("txtManualResX")));
    manual->addWidget(
        addLabel(QStringLiteral("lblManualResY"), QStringLiteral("Y:"), F::ManualResY));
    manual->addWidget(addEdit(F::ManualResY, QStringLiteral("txtManualResY")));
    manual->addStretch();
    m_resolutionStack->addWidget(m_manualResPanel);
    m_resolutionStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    vg->addWidget(m_resolutionStack, 1, 1);
    m_manualRes = new QCheckBox(QStringLiteral("Manual"), this);
    m_manualRes->setObjectName(QStringLiteral("chkManualRes"));
    connect(m_manualRes, &QCheckBox::clicked, this, [this](bool on) { m_model.setManualRes(on); });
    vg->addWidget(m_manualRes, 1, 2);

    // Each row adds a label named "lbl" plus the field's element name, and a combo spanning
    // columns 1 and 2. The rows start at 2, below the codec and resolution rows.
    const struct {
        F field;
        const char *name;
        const char *label;
    } videoLists[] = {{F::VideoRate, "cboVideoRate", "Video Rate:"},
                      {F::VideoAspect, "cboVideoAspect", "Video Aspect:"},
                      {F::VideoFPS, "cboVideoFPS", "Video FPS:"}};
    int row = 2;
    for (const auto &l : videoLists) {
        vg->addWidget(addLabel(QStringLiteral("lbl") + scenarioElementName(l.field),
                               QLatin1String(l.label), l.field),
                      row, 0);
        vg->addWidget(addCombo(l.field, QLatin1String(l.name)), row, 1, 1, 2);
        ++row;
    }
    const struct {
        F field;
        const char *name;
        const char *label;
    } videoNumbers[] = {{F::VideoBitrate, "txtVideoBitrate", "Bitrate:"},
                        {F::VideoMinRate, "txtVideoMinRate", "Minrate:"},
                        {F::VideoMaxRate, "txtVideoMaxRate", "Maxrate:"},
                        {F::VideoBufferSize, "txtVideoBufferSize", "Buffer:"},
                        {F::VideoQMin, "txtVideoQMin", "qMin:"},
                        {F::VideoQMax, "txtVideoQMax", "qMax:"},
                        {F::VideoFPSx, "txtVideoFPSx", "FPS:"}};
    // The number edits form a second label/edit pair in columns 3 and 4, starting again at row 0.
    // The seven entries fill rows 0 to 6, beside the lists.
    row = 0;
    for (const auto &n : videoNumbers) {
        vg->addWidget(addLabel(QStringLiteral("lbl") + scenarioElementName(n.field),
                               QLatin1String(n.label), n.field),
                      row, 3);
        vg->addWidget(addEdit(n.field, QLatin1String(n.name)), row, 4);
        ++row;
    }
    vg->setColumnStretch(1, 1);

    // Audio.
    auto *audio = new QGroupBox(QStringLiteral("Audio"), this);
    audio->setObjectName(QStringLiteral("fraAudio"));
    auto *ag = new QGridLayout(audio);
    ag->addWidget(new QLabel(QStringLiteral("Audio Codec:"), this), 0, 0);
    ag->addWidget(addCombo(F::AudioCodec, QStringLiteral("cboAudioCodec")), 0, 1);
    const struct {
        F field;
        const char *name;
        const char *label;
    } audioLists[] = {{F::AudioRate, "cboAudioRate", "Audio Rate:"},
                      {F::AudioSample, "cboAudioSample", "Audio Sample:"},
                      {F::AudioChannels, "cboAudioChannels", "Audio Channels:"},
                      {F::AudioProfile, "cboAudioProfile", "AAC Profile:"}};
    // The audio lists start at row 1, below the codec. The bitrate and sample edits share rows 1
    // and 2 in columns 2 and 3.
    row = 1;
    for (const auto &l : audioLists) {
        ag->addWidget(addLabel(QStringLiteral("lbl") + scenarioElementName(l.field),
                               QLatin1String(l.label), l.field),
                      row, 0);
        ag->addWidget(addCombo(l.field, QLatin1String(l.name)), row, 1);
        ++row;
    }
    ag->addWidget(
        addLabel(QStringLiteral("lblAudioBitrate"), QStringLiteral("Bitrate:"), F::AudioBitrate), 1,
        2);
    ag->addWidget(addEdit(F::AudioBitrate, QStringLiteral("txtAudioBitrate")), 1, 3);
    ag->addWidget(
        addLabel(QStringLiteral("lbltxtAudioSample"), QStringLiteral("Sample:"), F::AudioSampleHz),
        2, 2);
    ag->addWidget(addEdit(F::AudioSampleHz, QStringLiteral("txtAudioSample")), 2, 3);
    ag->setColumnStretch(1, 1);

    // OK and Exit.
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Enter in the dialog presses OK; Exit is kept from becoming the default when it gets focus.
    ok->setDefault(true);
    auto *exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &ScenarioEditorWindow::okClicked);
    connect(exit, &QPushButton::clicked, this, &ScenarioEditorWindow::exitClicked);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleStrip);
    layout->addWidget(m_toolbar);
    layout->addLayout(head);
    layout->addWidget(video);
    layout->addWidget(audio);
    layout->addLayout(buttons);

    // Only the combos listed here get a height of 30; the file-name, channel and AAC profile
    // combos keep their style's height.
    for (QComboBox *combo :
         {m_combos[int(F::ConvertTo)], m_scens, m_combos[int(F::VideoCodec)],
          m_combos[int(F::VideoAspect)], m_combos[int(F::VideoFPS)], m_combos[int(F::VideoRate)],
          m_combos[int(F::VideoResolution)], m_combos[int(F::AudioCodec)],
          m_combos[int(F::AudioRate)], m_combos[int(F::AudioSample)]})
        setComboHeight(combo, 30);
}

// Works through every field in allScenarioFields(): combo index, edit text and the enabled state
// of the combo, edit and labels all come from the model.
void ScenarioEditorWindow::refresh()
{
    for (const F f : allScenarioFields()) {
        const bool enabled = m_model.isEnabled(f);
        if (QComboBox *combo = m_combos[int(f)]) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(m_model.listIndex(f));
            combo->setEnabled(enabled);
        }
        if (QLineEdit *edit = m_edits[int(f)]) {
            // Text is rewritten only when it differs. Typing sends textEdited, then the model,
            // then changed, then this method; rewriting the same text would move the cursor while
            // the user types.
            if (edit->text() != m_model.text(f)) {
                const QSignalBlocker block(edit);
                edit->setText(m_model.text(f));
            }
            edit->setEnabled(enabled);
        }
        for (QLabel *label : m_labels[int(f)])
            label->setEnabled(enabled);
    }
    // Runs after the loop, because the loop sets only the combo's index and enabled state, not the
    // state of each entry.
    greyUnheldCodecs(F::VideoCodec);
    greyUnheldCodecs(F::AudioCodec);
    m_videoCodecLabel->setEnabled(m_model.videoControlsEnabled());
    {
        const QSignalBlocker block(m_manualRes);
        m_manualRes->setChecked(m_model.isManualRes());
        m_manualRes->setEnabled(m_model.isEnabled(F::ManualRes));
    }
    m_resolutionStack->setCurrentWidget(
        m_model.isManualRes() ? m_manualResPanel
                              : static_cast<QWidget *>(m_combos[int(F::VideoResolution)]));
    {
        // The Scenario list is rebuilt only when its texts differ from the model's names. For
        // example, the combo shows "A","B" and the model has "A","B","C": it is cleared and
        // refilled. The index is set every time.
        const QSignalBlocker block(m_scens);
        QStringList shown;
        for (int i = 0; i < m_scens->count(); ++i)
            shown.append(m_scens->itemText(i));
        if (shown != m_model.scenarioNames()) {
            m_scens->clear();
            m_scens->addItems(m_model.scenarioNames());
        }
        m_scens->setCurrentIndex(m_model.scenarioIndex());
    }
    m_erase->setEnabled(m_model.isEraseEnabled());
}

// Works only when the combo's model is a QStandardItemModel, as a QComboBox has by default;
// otherwise nothing is greyed. A disabled entry cannot be picked by the user, and its tooltip
// names the current destination format text.
void ScenarioEditorWindow::greyUnheldCodecs(ScenarioField field)
{
    QComboBox *combo = m_combos[int(field)];
    auto *items = qobject_cast<QStandardItemModel *>(combo->model());
    if (!items)
        return;
    const QString format = m_model.text(F::ConvertTo);
    for (int i = 0; i < items->rowCount(); ++i) {
        QStandardItem *item = items->item(i);
        const bool offered = m_model.isListEntryEnabled(field, i);
        item->setEnabled(offered);
        item->setToolTip(offered ? QString()
                                 : tr("The format \"%1\" cannot hold this codec.").arg(format));
    }
}

void ScenarioEditorWindow::focusScenarios() { m_scens->setFocus(); }

// Looks the name up in the model's current list. When the name is found and its file exists, the
// Scenario is selected in place and then loaded; otherwise the model's own hand-over reads the
// Scenario folder again.
void ScenarioEditorWindow::handOver(const QString &name)
{
    const int index = m_model.scenarioNames().indexOf(name);
    if (index < 0 || !scenarioExists(name)) {
        // Made or erased since the editor listed the Scenarios: only then is the folder read
        // again (nothing is chosen when the name has gone).
        m_model.handOver(name, ScenarioEditorModel::SelectionEvents::Ignored);
        return;
    }
    // Only the selection moves (no reactions run), then the file's values come in.
    const bool wasLoading = m_model.isLoading();
    // The earlier loading flag is restored rather than set to false, so a hand-over made while the
    // model is already loading leaves it loading.
    m_model.setLoading(true);
    m_model.chooseScenario(index);
    m_model.setLoading(wasLoading);
    m_model.loadScenario();
}

void ScenarioEditorWindow::editScenario(const QString &name)
{
    handOver(name);
    show();
    raise();
    activateWindow();
}

// m_modalEditing is set before show(), so the hide that ends this edit emits editingFinished and
// makes the window non-modal again.
void ScenarioEditorWindow::editScenarioModal(const QString &name)
{
    // Modality only takes effect when a window is shown, so a visible editor (opened from the
    // main window) is hidden first; it then comes up above the modal window that asked.
    if (isVisible())
        hide();
    handOver(name);
    m_acceptedName.clear();
    setWindowModality(Qt::ApplicationModal);
    m_modalEditing = true;
    show();
    raise();
    activateWindow();
}

// Each toolbar command ends by putting focus back on the Scenario list.
void ScenarioEditorWindow::saveScenario()
{
    m_model.saveScenario();
    focusScenarios();
}

void ScenarioEditorWindow::newScenario()
{
    NewScenarioDialog dialog(m_model, this);
    dialog.exec();
    focusScenarios();
}

void ScenarioEditorWindow::eraseScenario()
{
    // Checked again here because the slot is public and may be called while the Erase action is
    // disabled.
    if (m_model.isEraseEnabled())
        m_model.eraseScenario();
    focusScenarios();
}

// When the model refuses OK, the window stays open as it was. On success, accept() has already set
// m_acceptedName through scenarioAccepted (for an unprotected Scenario), so the hide below can
// report it to a modal caller.
void ScenarioEditorWindow::okClicked()
{
    if (!m_model.accept())
        return;
    focusScenarios();
    hide();
    setResult(QDialog::Accepted);
}

// Hides without setting a result; hideEvent still ends a modal edit.
void ScenarioEditorWindow::exitClicked() { hide(); }

// Escape reaches this override, so the dialog is only hidden and its model and widgets are kept.
void ScenarioEditorWindow::reject()
{
    // Escape and Exit hide the window; nothing is saved.
    hide();
    setResult(QDialog::Rejected);
}

// While the program exits, the base close goes ahead. Otherwise the close is ignored and the
// window is only hidden.
void ScenarioEditorWindow::closeEvent(QCloseEvent *event)
{
    if (g_exiting) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    focusScenarios();
    hide();
}

// Spontaneous hides, such as a minimize by the window system, leave a modal edit running.
void ScenarioEditorWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous() || !m_modalEditing)
        return;
    // Back to a plain window for the next Edit from the main window.
    m_modalEditing = false;
    setWindowModality(Qt::NonModal);
    emit editingFinished(m_acceptedName);
}

// Null before the window is built and after it is destroyed.
ScenarioEditorWindow *scenarioEditorWindow() { return g_window; }

} // namespace qm
