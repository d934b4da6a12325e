#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace qm {

// Icons of the effects, as indexes into the Video Effects window's image list (shared by the
// effects menu, the Effects List and the effect editor).
enum EffectIcon : int {
    IconNoEffect = 0,
    IconAudioDub = 17,
    IconRotates = 21,
    IconSubTitle = 22,
    IconReverse = 23,
    IconFlip = 24,
    IconBorders = 25,
    IconCrop = 26,
    IconLetterbox = 27,
    IconBlur = 28,
    IconSharpen = 29,
    IconFade = 30,
};

// What kind of control a field of an effect page is.
enum class EffectFieldKind {
    Option, // one of a page's option buttons: "1" selected, "0" not
    Check,  // a check box: "1" ticked, "0" not
    Text,   // free text
    Number, // text that only takes digits and '-' from the keyboard
    Color,  // read-only; a click picks a colour, the text is its decimal number
    WavFile // free text with a "..." button that picks a WAV file
};

struct EffectField {
    QString name;  // the control's objectName: "txtCropLeft"
    QString label; // "Left:"
    QString defaultValue;
    EffectFieldKind kind;
};

struct EffectPage {
    QString key; // "Borders": the effects menu entry and the editor's page
    QString heading;
    QString description;
    int icon;
    QList<EffectField> fields;
};

// Field values of a page by control name.
using EffectFields = QMap<QString, QString>;

// The eleven pages in the effects menu's order: Rotates, SubTitle, Reverse, Flip, Borders, Crop,
// Letterbox, Blur, Sharpen, Fade, AudioDub.
const QList<EffectPage> &effectPages();

// The page with this key (exact); nullptr when none.
const EffectPage *effectPage(const QString &key);

// Every field of every page at its default value.
EffectFields defaultEffectFields();

// The tooltip of the WAV field's "..." button.
extern const char *const kSelectWavTooltip; // "Select WAV file destination."

} // namespace qm
