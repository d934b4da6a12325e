/*
 * Keeps the Scenario editor's state: a chosen index for each list field, a text for each number
 * field, and the manual-resolution flag. Choosing a list entry runs react, which sets dependent
 * fields, such as the codecs a format selects or the bitrate numbers a rate entry stands for.
 * Every change runs inside a ChangeScope, so one outer operation emits a single changed().
 * Scenario names come from the folder; choosing one reads it and applies its stored texts. Saving,
 * creating and erasing ask and report through prompt(). One model can be installed globally for
 * scenarioEditor().
 */
#include "core/scenarios/ScenarioEditorModel.h"

#include "core/common/PathText.h"
#include "core/scenarios/BuiltInFormats.h"
#include "core/scenarios/FormatCodecRules.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "core/scenarios/ScenarioLoad.h"

#include <optional>

namespace qm {

using F = ScenarioField;

namespace {

// Set by installScenarioEditor and cleared by the installed model's destructor.
ScenarioEditorModel *g_editor = nullptr;

// The field enum serves as the index into m_index and m_text.
int idx(ScenarioField f) { return static_cast<int>(f); }

// The controls greyed out when the video codec is Empty; AudioProfile has its own rule in
// isEnabled.
bool isVideoControl(ScenarioField f)
{
    switch (f) {
    case F::VideoResolution:
    case F::ManualRes:
    case F::ManualResX:
    case F::ManualResY:
    case F::VideoRate:
    case F::VideoAspect:
    case F::VideoFPS:
    case F::VideoBitrate:
    case F::VideoMinRate:
    case F::VideoMaxRate:
    case F::VideoBufferSize:
    case F::VideoQMin:
    case F::VideoQMax:
    case F::VideoFPSx:
        return true;
    default:
        return false;
    }
}

bool isAudioControl(ScenarioField f)
{
    switch (f) {
    case F::AudioRate:
    case F::AudioBitrate:
    case F::AudioSample:
    case F::AudioSampleHz:
    case F::AudioChannels:
    case F::AudioProfile:
        return true;
    default:
        return false;
    }
}

const QString kEmpty = QStringLiteral("Empty");
const QString kAsDefault = QStringLiteral("As Default");

} // namespace

// Collects the changes of one operation (and of the reactions it sets off) into one signal.
class ScenarioEditorModel::ChangeScope {
public:
    // Scopes nest through m_changeDepth. Only the outermost one emits changed(), and only when
    // something marked the model dirty.
    explicit ChangeScope(ScenarioEditorModel *m) : m_model(m) { ++m_model->m_changeDepth; }
    ~ChangeScope()
    {
        if (--m_model->m_changeDepth == 0 && m_model->m_dirty) {
            m_model->m_dirty = false;
            emit m_model->changed();
        }
    }

private:
    ScenarioEditorModel *m_model;
};

ScenarioEditorModel::ScenarioEditorModel(QObject *parent) : QObject(parent)
{
    // An index of -1 means no entry is chosen, and text then returns "" for that list field.
    m_index.fill(-1);
    for (const F f : allScenarioFields()) {
        if (scenarioFieldKindOf(f) == ScenarioFieldKind::Text)
            m_text[idx(f)] = QStringLiteral("-1");
    }
    ChangeScope scope(this);
    m_loading = true;
    // Each of these list fields starts on its first entry, and its reaction fills the dependent
    // fields; VideoRate's entry 0, for example, sets the six numbers from videoRateNumbers(1).
    for (const F f :
         {F::ConvertTo, F::VideoCodec, F::VideoResolution, F::VideoAspect, F::VideoFPS,
          F::VideoRate, F::AudioCodec, F::AudioRate, F::AudioSample, F::AudioChannels, F::Prefix})
        chooseListEntry(f, 0);
    m_loading = false;
}

ScenarioEditorModel::~ScenarioEditorModel()
{
    if (g_editor == this)
        g_editor = nullptr;
}

const QStringList &ScenarioEditorModel::listEntries(ScenarioField field)
{
    return scenarioListEntries(field);
}

int ScenarioEditorModel::listIndex(ScenarioField field) const { return m_index[idx(field)]; }

QString ScenarioEditorModel::text(ScenarioField field) const
{
    switch (scenarioFieldKindOf(field)) {
    case ScenarioFieldKind::List: {
        const QStringList &entries = listEntries(field);
        const int i = m_index[idx(field)];
        // An index outside the list, such as the initial -1, reads as "".
        return i >= 0 && i < entries.size() ? entries[i] : QString();
    }
    case ScenarioFieldKind::Check:
        // The check field reads as "0" or "1".
        return QString::number(m_manualRes);
    case ScenarioFieldKind::Text:
        break;
    }
    return m_text[idx(field)];
}

bool ScenarioEditorModel::isListEntryEnabled(ScenarioField field, int index) const
{
    // The format index and entry index are both passed counted from 0; FormatCodecRules shifts
    // them for the engine tables.
    if (field == F::VideoCodec)
        return formatOffersVideoCodec(listIndex(F::ConvertTo), index);
    if (field == F::AudioCodec)
        return formatOffersAudioCodec(listIndex(F::ConvertTo), index);
    return true;
}

bool ScenarioEditorModel::isEnabled(ScenarioField field) const
{
    // The profile needs a non-Empty audio codec, and the codec must also be MP4-AAC.
    if (field == F::AudioProfile)
        return m_audioEnabled && m_profileEnabled;
    if (isVideoControl(field))
        return m_videoEnabled;
    if (isAudioControl(field))
        return m_audioEnabled;
    return true;
}

ScenarioRecord ScenarioEditorModel::record() const
{
    ScenarioRecord r;
    for (const F f : allScenarioFields())
        r.setValue(f, text(f));
    return r;
}

void ScenarioEditorModel::chooseListEntry(ScenarioField field, int index)
{
    // Non-list fields and out-of-range indexes are ignored without a signal. Choosing the same
    // index again still marks the model dirty and reruns the reaction.
    if (scenarioFieldKindOf(field) != ScenarioFieldKind::List || index < 0 ||
        index >= listEntries(field).size())
        return;
    ChangeScope scope(this);
    m_index[idx(field)] = index;
    m_dirty = true;
    react(field);
}

bool ScenarioEditorModel::chooseListText(ScenarioField field, const QString &entryText)
{
    const int index = listEntries(field).indexOf(entryText);
    // A text not in the list changes nothing and returns false.
    if (index < 0)
        return false;
    chooseListEntry(field, index);
    return true;
}

void ScenarioEditorModel::setNumberText(ScenarioField field, const QString &text)
{
    // An unchanged text returns early, so it sets off no signal.
    if (scenarioFieldKindOf(field) != ScenarioFieldKind::Text || m_text[idx(field)] == text)
        return;
    ChangeScope scope(this);
    m_text[idx(field)] = text;
    m_dirty = true;
}

void ScenarioEditorModel::setManualRes(bool on)
{
    if (isManualRes() == on)
        return;
    ChangeScope scope(this);
    m_manualRes = on ? 1 : 0;
    m_dirty = true;
}

void ScenarioEditorModel::setEngineNumber(ScenarioField field, int value)
{
    setNumberText(field, QString::number(value));
}

void ScenarioEditorModel::react(ScenarioField field)
{
    const QString chosen = text(field);
    // Engine tables count entries from 1: the third entry of a list gives position 3.
    const int position = listIndex(field) + 1;
    switch (field) {
    case F::ConvertTo:
        // The format chooses "Empty" or "As Default" for the video codec; if the list lacks that
        // text, the codec stays as it was.
        chooseListText(F::VideoCodec, videoCodecChosenWithFormat(chosen));
        // A format the user chooses takes only codecs it can hold; a Scenario being loaded
        // keeps its stored codec (the run moves it to the format's own with a warning).
        if (!m_applyingStored && !isListEntryEnabled(F::AudioCodec, listIndex(F::AudioCodec)))
            chooseListText(F::AudioCodec, kAsDefault);
        break;
    case F::VideoCodec:
        m_videoEnabled = chosen != kEmpty;
        break;
    case F::VideoResolution: {
        // The resolution entry's first word feeds the manual fields: "640x480 ..." gives 640 and
        // 480, and "Same ..." gives -1 and -1. Any other word leaves them unchanged.
        const QString word = chosen.section(QLatin1Char(' '), 0, 0);
        if (word == QLatin1String("Same")) {
            setNumberText(F::ManualResX, QStringLiteral("-1"));
            setNumberText(F::ManualResY, QStringLiteral("-1"));
        } else if (word.contains(QLatin1Char('x'))) {
            setNumberText(F::ManualResX, word.section(QLatin1Char('x'), 0, 0));
            setNumberText(F::ManualResY, word.section(QLatin1Char('x'), 1));
        }
        break;
    }
    case F::VideoFPS:
        // Choosing a listed frame rate resets the custom rate to -1.
        setNumberText(F::VideoFPSx, QStringLiteral("-1"));
        break;
    case F::VideoRate: {
        // One rate entry stands for six engine numbers, which overwrite whatever the fields held.
        const VideoRateNumbers numbers = videoRateNumbers(position);
        setEngineNumber(F::VideoBitrate, numbers.bitrate);
        setEngineNumber(F::VideoMinRate, numbers.minRate);
        setEngineNumber(F::VideoMaxRate, numbers.maxRate);
        setEngineNumber(F::VideoBufferSize, numbers.bufferSize);
        setEngineNumber(F::VideoQMin, numbers.qMin);
        setEngineNumber(F::VideoQMax, numbers.qMax);
        break;
    }
    case F::AudioCodec:
        m_audioEnabled = chosen != kEmpty;
        // The profile applies only to MP4-AAC; any other codec puts it back to As Default.
        m_profileEnabled = chosen == QLatin1String("MP4-AAC");
        if (!m_profileEnabled)
            chooseListText(F::AudioProfile, kAsDefault);
        break;
    case F::AudioRate:
        setEngineNumber(F::AudioBitrate, audioRateBitrate(position));
        break;
    case F::AudioSample:
        setEngineNumber(F::AudioSampleHz, audioSampleRate(position));
        break;
    default:
        break;
    }
}

QString ScenarioEditorModel::currentScenario() const
{
    // Returns "" when no Scenario is chosen, for example after an empty listing.
    return m_scenarioIndex >= 0 && m_scenarioIndex < m_scenarios.size()
               ? m_scenarios[m_scenarioIndex]
               : QString();
}

void ScenarioEditorModel::listScenarios(int position)
{
    ChangeScope scope(this);
    m_scenarios = listScenarioNames();
    m_scenarioIndex = -1;
    m_dirty = true;
    if (m_scenarios.isEmpty())
        return;
    // A position outside the new list falls back to the first Scenario, as does 0 itself.
    chooseScenario(position > 0 && position < m_scenarios.size() ? position : 0);
}

void ScenarioEditorModel::chooseScenario(int index)
{
    if (index < 0 || index >= m_scenarios.size())
        return;
    ChangeScope scope(this);
    m_scenarioIndex = index;
    m_dirty = true;
    // While loading, only the index is recorded; nothing is read from the file.
    if (m_loading)
        return;
    loadScenario();
    // Stored values go in first. The three rate reactions then recompute their numbers from the
    // stored list entries, replacing any stored sample rate and bitrate numbers.
    react(F::AudioSample);
    react(F::VideoRate);
    react(F::AudioRate);
}

bool ScenarioEditorModel::handOver(const QString &name, SelectionEvents events)
{
    ChangeScope scope(this);
    const bool wasLoading = m_loading;
    // With Ignored events, m_loading stops the listing and the choosing from reading any Scenario.
    if (events == SelectionEvents::Ignored)
        m_loading = true;
    listScenarios(0);
    const int index = m_scenarios.indexOf(name);
    if (index >= 0)
        chooseScenario(index);
    m_loading = wasLoading;
    if (index < 0) {
        // Nothing is chosen rather than another Scenario, so that neither OK nor Save can put
        // these values into a Scenario the caller did not name.
        m_scenarioIndex = -1;
        return false;
    }
    // Stored values are applied once more in both cases, so they end up over the numbers the rate
    // reactions set in chooseScenario.
    loadScenario();
    return true;
}

void ScenarioEditorModel::applyValues(const ScenarioReadResult &values)
{
    const bool wasApplying = m_applyingStored;
    // While stored values go in, a change of format keeps the stored audio codec. The previous
    // flag is restored afterwards, so nested applying stays correct.
    m_applyingStored = true;
    for (const F f : allScenarioFields()) {
        const std::optional<QString> &value = values.values[idx(f)];
        // A field the file does not carry keeps its current value.
        if (!value)
            continue;
        switch (scenarioFieldKindOf(f)) {
        case ScenarioFieldKind::List:
            chooseListText(f, *value);
            break;
        case ScenarioFieldKind::Check: {
            bool ok = false;
            const int state = value->trimmed().toInt(&ok);
            // A check value that is not the number 0 or 1 is ignored.
            if (ok && (state == 0 || state == 1))
                setManualRes(state == 1);
            break;
        }
        case ScenarioFieldKind::Text:
            setNumberText(f, *value);
            break;
        }
    }
    m_applyingStored = wasApplying;
}

void ScenarioEditorModel::loadScenario()
{
    const QString name = currentScenario();
    if (name.isEmpty())
        return;
    ChangeScope scope(this);
    applyValues(readScenario(name));
}

bool ScenarioEditorModel::isScenarioModified()
{
    const QString name = currentScenario();
    if (name.isEmpty())
        return false;
    const ScenarioReadResult stored = readScenario(name);
    // A Scenario that can no longer be read counts as modified, so the user is asked to save it.
    if (!stored.ok())
        return true;
    bool modified = false;
    for (const F f : allScenarioFields()) {
        const QString storedText = stored.value(f);
        if (f == F::ManualRes)
            modified |= m_manualRes != storedText.trimmed().toInt();
        else
            modified |= text(f).trimmed() != storedText;
    }
    return modified;
}

bool ScenarioEditorModel::writeCurrent(const QString &name)
{
    QString error;
    if (writeScenarioFile(name, record(), &error))
        return true;
    prompt().tell(QStringLiteral("The scenario '%1' was not saved.\r\n%2").arg(name, error));
    return false;
}

PromptAnswer ScenarioEditorModel::saveScenario()
{
    const QString name = currentScenario();
    if (name.isEmpty()) {
        prompt().tell(QStringLiteral("There is no scenario to save to. Use New Scenario to save "
                                     "the current values under a name."));
        // Returning Cancel makes accept keep the editor open.
        return PromptAnswer::Cancel;
    }
    const PromptAnswer answer =
        prompt().ask(QLatin1String("Save current values to the '") + name +
                         QLatin1String("' scenario?") + QString(43, QLatin1Char(' ')),
                     PromptButtons::YesNoCancel);
    // A Yes whose write fails turns into Cancel. A No returns No, so accept goes on without
    // saving.
    if (answer == PromptAnswer::Yes && !writeCurrent(name))
        return PromptAnswer::Cancel;
    return answer;
}

QString ScenarioEditorModel::illegalNameMessage()
{
    return QStringLiteral("A scenario name cannot be blank, begin with a dot or contain a /.");
}

bool ScenarioEditorModel::createScenario(const QString &name)
{
    // The name is checked before anything is written, and a refused name only shows
    // illegalNameMessage.
    if (!isLegalScenarioName(name)) {
        prompt().tell(illegalNameMessage());
        return false;
    }
    if (!writeCurrent(name))
        return false;
    ChangeScope scope(this);
    const bool wasLoading = m_loading;
    m_loading = true; // only the new Scenario is chosen, not the first one on the way
    // The list is re-read so the new file is in it; chooseScenario then loads that file and reruns
    // the reactions.
    listScenarios(0);
    m_loading = wasLoading;
    chooseScenario(m_scenarios.indexOf(name));
    return true;
}

void ScenarioEditorModel::eraseScenario()
{
    const QString name = currentScenario();
    if (name.isEmpty())
        return;
    // Only the default Scenario is refused here. isEraseEnabled keeps the other protected names
    // from reaching this call.
    if (name == kDefaultScenarioName) {
        prompt().tell(QLatin1String("Cannot erase default scenario.") +
                      QString(11, QLatin1Char(' ')));
        return;
    }
    if (prompt().ask(QLatin1String("Erase the '") + name + QLatin1String("' converting scenario?") +
                         QString(43, QLatin1Char(' ')),
                     PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    QString error;
    // A failed delete is reported, but the list is still re-read.
    if (!deleteScenarioFile(name, &error))
        prompt().tell(QStringLiteral("The scenario '%1' was not erased.\r\n%2").arg(name, error));
    // The re-read list chooses and loads its first Scenario.
    listScenarios(0);
}

bool ScenarioEditorModel::isEraseEnabled() const
{
    const QString name = currentScenario();
    return !name.isEmpty() && !isProtectedScenario(name);
}

bool ScenarioEditorModel::accept()
{
    // Unsaved changes bring up the save question, and Cancel keeps the editor open by returning
    // false.
    if (isScenarioModified() && saveScenario() == PromptAnswer::Cancel)
        return false;
    if (isEraseEnabled())
        emit scenarioAccepted(currentScenario());
    return true;
}

ScenarioEditorModel *scenarioEditor() { return g_editor; }

void installScenarioEditor(ScenarioEditorModel *model) { g_editor = model; }

} // namespace qm
