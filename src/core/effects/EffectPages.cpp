/*
 * Defines the fixed table of effect pages, each with its key, title, description, icon and fields
 * (name, label, default, kind). The table is built once on first use and shared by the editor, the
 * line writer and the line reader. effectPage looks a page up by key, and defaultEffectFields
 * flattens all pages' defaults into one map keyed by field name. No field name repeats across the
 * table, so that map holds one entry per field.
 */
#include "core/effects/EffectPages.h"

namespace qm {

// The tooltip text for the WAV file button.
const char *const kSelectWavTooltip = "Select WAV file destination.";

namespace {

using K = EffectFieldKind;

QList<EffectPage> makePages()
{
    // zero and off are the same text "0"; zero serves number and colour fields, off serves options
    // and checks.
    const QString zero = QStringLiteral("0");
    const QString on = QStringLiteral("1");
    const QString off = QStringLiteral("0");
    // Each option group has exactly one "1" default, so a fresh page shows one choice selected. A
    // key can differ from the title ("Borders" and "AddBorders", "AudioDub" and "Audio Dub"); the
    // key is what buildEffectLine and readEffectLine compare.
    return {
        {"Rotates",
         "Rotates",
         "Rotates the clip 90 degrees counter-clockwise / 90 degrees clockwise.",
         IconRotates,
         {{"ptnTurnLeft", "Turn Left", on, K::Option},
          {"ptnTurnRight", "Turn Right", off, K::Option},
          {"ptnTurn180", "Turn 180", off, K::Option}}},
        {"SubTitle",
         "SubTitle",
         "Adds a single line of anti-aliased text to a range of frames. ",
         IconSubTitle,
         {{"txtSubTitleText", "Text", "Text", K::Text},
          {"txtSubTitleX", "X:", "", K::Number},
          {"txtSubTitleY", "Y:", "", K::Number},
          {"txtSubTitleFont", "Font:", "", K::Text},
          {"txtSubTitleSize", "Size:", "", K::Number},
          {"txtSubTitleColor", "Color:", "", K::Color},
          {"txtSubTitleFirstFrame", "First Frame:", "", K::Number},
          {"txtSubTitleLastFrame", "Last Frame:", "", K::Number}}},
        {"Reverse", "Reverse", "This filter makes a clip play in reverse. ", IconReverse, {}},
        {"Flip",
         "Flip",
         "Flips the video from left to right/upside-down. ",
         IconFlip,
         {{"ptnFlipHorizontal", "Flip Horizontal", on, K::Option},
          {"ptnFlipVertical", "Flip Vertical ", off, K::Option}}},
        {"Borders",
         "AddBorders",
         "AddBorders adds black (or specified color) borders around the image, with the "
         "specified widths (in pixels). ",
         IconBorders,
         {{"txtBroderLeft", "Left:", zero, K::Number},
          {"txtBroderTop", "Top:", zero, K::Number},
          {"txtBroderRight", "Right:", zero, K::Number},
          {"txtBroderBottom", "Bottom:", zero, K::Number},
          {"txtBroderColor", "Color:", "", K::Color}}},
        {"Crop",
         "Crop",
         "Crops excess pixels off of each frame. ",
         IconCrop,
         {{"txtCropLeft", "Left:", zero, K::Number},
          {"txtCropTop", "Top:", zero, K::Number},
          {"txtCropWidth", "Width:", zero, K::Number},
          {"txtCropHeight", "Height:", zero, K::Number}}},
        {"Letterbox",
         "Letterbox",
         "Letterbox simply blackens out the top and the bottom and optionally left and right "
         "side of each frame. ",
         IconLetterbox,
         {{"txtLetterboxTop", "Top:", zero, K::Number},
          {"txtLetterboxBottom", "Bottom:", zero, K::Number},
          {"txtLetterboxX1", "X1:", "", K::Number},
          {"txtLetterboxX2", "X2:", "", K::Number},
          {"txtLetterboxColor", "Color:", "", K::Color}}},
        {"Blur",
         "Blur",
         "This a simple 3x3-kernel blurring filter",
         IconBlur,
         {{"txtBlurAmount", "Amount (-1 to 1.58) :", zero, K::Number}}},
        {"Sharpen",
         "Sharpen",
         "This a simple 3x3-kernel sharpening filter",
         IconSharpen,
         {{"txtSharpenAmount", "Sharpen Amount (-1.58 to 1):", zero, K::Number}}},
        {"Fade",
         "Fade",
         "Causes the video stream to fade linearly to black at the start or end.",
         IconFade,
         {{"ptnFadeIn", "Fade In", on, K::Option},
          {"ptnFadeOut", "Fade Out", off, K::Option},
          {"txtFadeFrames", "Frames :", "100", K::Number},
          {"txtFadeColor", "Color :", zero, K::Color},
          {"txtFadeFps", "Fps:", "24.0", K::Number}}},
        {"AudioDub",
         "Audio Dub",
         "AudioDub takes the video stream from the first argument and the audio stream from the "
         "second argument and combines them.",
         IconAudioDub,
         {{"txtAudioDubWavFile", "WAV file (standard PCM format)", "", K::WavFile},
          {"chkAudioDubEx", "AudioDubEx", off, K::Check}}},
    };
}

} // namespace

const QList<EffectPage> &effectPages()
{
    // The function-local static is built once, on first call, and lives to program end, so the
    // returned reference and the page pointers from effectPage stay valid.
    static const QList<EffectPage> pages = makePages();
    return pages;
}

const EffectPage *effectPage(const QString &key)
{
    for (const EffectPage &page : effectPages()) {
        // The returned pointer points into the static list; a key with no page gives null.
        if (page.key == key)
            return &page;
    }
    return nullptr;
}

EffectFields defaultEffectFields()
{
    EffectFields fields;
    for (const EffectPage &page : effectPages()) {
        // A later insert of the same name would replace the earlier one; with the names in this
        // table, each field gets its own entry.
        for (const EffectField &field : page.fields)
            fields.insert(field.name, field.defaultValue);
    }
    return fields;
}

} // namespace qm
