/*
 * Holds the effect editor's working state: the page key shown and one map of every page's field
 * values, started from the page table's defaults. setFunction replaces both from a script line.
 * showPage, setField, selectOption, chooseColor and chooseWavFile change them one at a time.
 * accept turns the shown page's fields into an EffectLine carrying that page's icon, and records
 * the AudioDubEx choice when the page is AudioDub.
 */
#include "core/effects/EffectEditor.h"

#include "core/common/Dialogs.h"
#include "core/common/Prompt.h"

#include <algorithm>

namespace qm {

EffectEditor::EffectEditor(bool audioDubEx)
    : m_audioDubEx(audioDubEx), m_fields(defaultEffectFields())
{}

QString EffectEditor::titleText() const
{
    // An empty key means no page has been chosen yet.
    return m_page.isEmpty() ? QStringLiteral("General") : m_page;
}

void EffectEditor::showPage(const QString &key)
{
    // effectPage gives null for an unknown key, so m_page stays as it was.
    if (effectPage(key))
        m_page = key;
}

void EffectEditor::setFunction(const QString &line)
{
    // readEffectLine starts from the defaults, so values from an earlier load are dropped; an
    // unknown line gives key "", and the title then reads "General".
    const EffectReadBack read = readEffectLine(line, m_audioDubEx);
    m_fields = read.fields;
    m_page = read.pageKey;
}

void EffectEditor::selectOption(const QString &name)
{
    // Only the first page holding a field of this name is changed, and only its Option fields: "1"
    // for `name`, "0" for the rest. A name on no page changes nothing.
    for (const EffectPage &page : effectPages()) {
        const bool here = std::any_of(page.fields.cbegin(), page.fields.cend(),
                                      [&](const EffectField &f) { return f.name == name; });
        if (!here)
            continue;
        for (const EffectField &f : page.fields) {
            if (f.kind == EffectFieldKind::Option)
                m_fields[f.name] = QLatin1String(f.name == name ? "1" : "0");
        }
        return;
    }
}

long scriptColorFromDialog(long dialogColor)
{
    // Example: dialog 0x00336699 gives red 153, green 102, blue 51, so 153*65536 + 102*256 + 51 =
    // 10053171, that is 0x996633.
    const long red = dialogColor & 0xFF;
    const long green = (dialogColor >> 8) & 0xFF;
    const long blue = (dialogColor >> 16) & 0xFF;
    return red * 65536 + green * 256 + blue;
}

bool EffectEditor::chooseColor(const QString &name)
{
    const long chosen = dialogs().showColorDialog(DialogCentre::Screen);
    // A negative value is the dialog's cancel.
    if (chosen < 0)
        return false;
    const long color = scriptColorFromDialog(chosen);
    m_fields[name] = QString::number(color);
    // The background is stored only here, so a colour read back from a line has no entry and
    // backgroundColor gives -1.
    m_backgrounds[name] = color;
    return true;
}

bool EffectEditor::chooseWavFile()
{
    FileDialogSettings &s = fileDialogSettings();
    // These settings are written into the shared object that fileDialogSettings returns, before
    // the dialog opens.
    s.filter = {{QStringLiteral("Audio Wav File (*.wav)"), QStringLiteral("*.wav")}};
    s.title = QStringLiteral("Add WAV file");
    s.defaultExtension = QStringLiteral("wav");
    const FileDialogResult r = dialogs().showOpenFileDialog(DialogCentre::Owner);
    if (r.cancelled || r.count <= 0 || r.fileNames.isEmpty())
        return false;
    QString folder = r.folder;
    // Makes sure exactly one slash joins folder and name; only the first chosen file is used.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_fields[QStringLiteral("txtAudioDubWavFile")] = folder + r.fileNames.first();
    return true;
}

EffectEditor::Result EffectEditor::accept(EffectLine *line)
{
    const EffectPage *page = effectPage(m_page);
    if (!page)
        return Result::Nothing;
    QString error;
    // Of all the pages, only SubTitle sets `error`, for an empty text.
    const QString text = buildEffectLine(m_page, m_fields, &error);
    if (!error.isEmpty()) {
        prompt().tell(error);
        return Result::Refused;
    }
    // The checkbox value is copied to m_audioDubEx, which the window reads back through
    // audioDubEx() once madeAudioDub() is true.
    if (page->icon == IconAudioDub) {
        m_madeAudioDub = true;
        m_audioDubEx = m_fields.value(QStringLiteral("chkAudioDubEx")) == QLatin1String("1");
    }
    *line = {page->icon, text};
    return Result::Made;
}

} // namespace qm
