#pragma once

#include "core/effects/EffectLine.h"

#include <QMap>

namespace qm {

// The effect editor's state: whether it edits the selected row or adds one, the page shown and
// every page's fields. Loaded for one effect, starting from the page table's defaults.
class EffectEditor {
public:
    // `audioDubEx`: the Video Effects window's flag, shown when an AudioDub line is read back.
    explicit EffectEditor(bool audioDubEx = false);

    // g_bEdit: OK replaces the selected row (true) or appends a row (false).
    bool editing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }

    // The page shown ("" while none has been chosen: every page is visible then).
    QString currentPage() const { return m_page; }
    // The title band's text: the page key, "General" before a page is shown.
    QString titleText() const;
    // Shows a page of the effects menu; an unknown key changes nothing.
    void showPage(const QString &key);
    // Shows the page for an existing line and fills its fields from it. A line of no known
    // effect shows no page and leaves the fields at their defaults.
    void setFunction(const QString &line);

    QString field(const QString &name) const { return m_fields.value(name); }
    void setField(const QString &name, const QString &value) { m_fields[name] = value; }
    const EffectFields &fields() const { return m_fields; }
    // Selects one option button of its page, clearing the others of the same page.
    void selectOption(const QString &name);

    // The colour field's click: the colour dialog, centred on the screen. On OK the field's text
    // becomes the colour as red x 65536 + green x 256 + blue and its background that colour
    // (backgroundColor); false when cancelled (nothing changes).
    bool chooseColor(const QString &name);
    // The colour chosen for a field in this editor as 0xRRGGBB; -1 while none was chosen (a
    // colour read back from a line sets only the text).
    long backgroundColor(const QString &name) const { return m_backgrounds.value(name, -1); }

    // The WAV field's "..." button: the open dialog for .wav files; false when cancelled.
    bool chooseWavFile();

    // OK. The line for the shown page, with its icon. For an empty subtitle text the message
    // "SubTitle text must be specified." is shown and nothing is made (Result::Refused: the
    // editor stays open with the focus on the text). With no page shown, OK makes nothing
    // and closes (Result::Nothing).
    enum class Result { Made, Refused, Nothing };
    Result accept(EffectLine *line);
    // After an AudioDub line was made: the flag for the window's g_bAudioDubEx.
    bool madeAudioDub() const { return m_madeAudioDub; }
    bool audioDubEx() const { return m_audioDubEx; }

private:
    bool m_editing = false;
    bool m_audioDubEx = false;
    bool m_madeAudioDub = false;
    QString m_page;
    EffectFields m_fields;
    QMap<QString, long> m_backgrounds;
};

// A colour as the colour dialog gives it (0x00BBGGRR) in the script's form: red x 65536 +
// green x 256 + blue.
long scriptColorFromDialog(long dialogColor);

} // namespace qm
