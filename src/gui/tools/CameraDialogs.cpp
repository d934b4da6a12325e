/*
 * Builds the camera's four settings dialogs from shared helpers. makeDialog gives a named,
 * self-deleting dialog with a form, addButtons appends the button box, and show opens it
 * window-modal without blocking. Each dialog reads the backend's current settings when built.
 * Format, Compression and Audio Format copy the options, change their fields and call setOptions
 * only on accept; Source writes each control as its slider moves. Every callback holds the backend
 * through a QPointer and does nothing if it has been deleted while the dialog is open.
 */
#include "gui/tools/CameraDialogs.h"

#include "core/tools/CameraBackend.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

namespace qm {

namespace {

// The rates offered in Audio Format. A current rate missing from this list leaves 8000 selected,
// because QComboBox makes its first item current, and accepting would then write 8000.
const int kSampleRates[] = {8000, 11025, 22050, 32000, 44100, 48000};

// The form is returned through `form` so callers can add rows; the button box goes below it in the
// outer layout.
QDialog *makeDialog(const char *name, const QString &title, QWidget *parent, QFormLayout **form)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    *form = new QFormLayout;
    layout->addLayout(*form);
    return dialog;
}

void addButtons(QDialog *dialog, QDialogButtonBox::StandardButtons buttons)
{
    auto *box = new QDialogButtonBox(buttons, dialog);
    box->setObjectName(QStringLiteral("buttons"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The box is added after the caller's rows, so it sits at the bottom. OK accepts and Cancel or
    // Close rejects the dialog.
    dialog->layout()->addWidget(box);
}

QDialog *show(QDialog *dialog)
{
    // open() returns at once, so callers get the dialog while it is still showing and apply
    // changes from its accepted signal.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

} // namespace

QDialog *openFormatDialog(CameraBackend *camera, QWidget *parent)
{
    QFormLayout *form;
    QDialog *dialog = makeDialog("dlgFormat", QStringLiteral("Video Format"), parent, &form);
    auto *modes = new QComboBox(dialog);
    modes->setObjectName(QStringLiteral("cboMode"));
    // The list is captured by value in the accept handler, so a list row maps to the same mode
    // even if the backend's modes change later.
    const QList<CameraMode> offered = camera->modes();
    const CameraMode current = camera->options().mode;
    for (const CameraMode &m : offered) {
        modes->addItem(QStringLiteral("%1 x %2, %3 frames per second")
                           .arg(m.width)
                           .arg(m.height)
                           .arg(m.framesPerSecond));
        // Selects the mode equal to the current one. When none matches, the first offered mode
        // stays selected and is written on OK.
        if (m == current)
            modes->setCurrentIndex(modes->count() - 1);
    }
    modes->setEnabled(!offered.isEmpty());
    form->addRow(QStringLiteral("Size and rate:"), modes);
    if (offered.isEmpty())
        form->addRow(new QLabel(QStringLiteral("Connect a device to choose its format."), dialog));
    addButtons(dialog, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPointer<CameraBackend> target(camera);
    QObject::connect(dialog, &QDialog::accepted, dialog, [target, modes, offered] {
        // With no modes the list is empty and disabled, so currentIndex() is -1 and OK changes
        // nothing.
        if (!target || modes->currentIndex() < 0)
            return;
        CameraOptions options = target->options();
        options.mode = offered.at(modes->currentIndex());
        target->setOptions(options);
    });
    return show(dialog);
}

QDialog *openSourceDialog(CameraBackend *camera, QWidget *parent)
{
    QFormLayout *form;
    QDialog *dialog = makeDialog("dlgSource", QStringLiteral("Video Source"), parent, &form);
    const QList<CameraControl> controls = camera->controls();
    if (controls.isEmpty()) {
        auto *none = new QLabel(
            QStringLiteral("This device has no settings to adjust (the test pattern has none)."),
            dialog);
        none->setObjectName(QStringLiteral("lblNoControls"));
        form->addRow(none);
    }
    QPointer<CameraBackend> target(camera);
    for (const CameraControl &c : controls) {
        auto *slider = new QSlider(Qt::Horizontal, dialog);
        slider->setObjectName(QStringLiteral("sld") + QString::number(c.id));
        slider->setAccessibleName(c.name);
        slider->setRange(c.minimum, c.maximum);
        slider->setSingleStep(c.step);
        slider->setValue(c.value);
        // The id is copied out of the loop element for the slider's handler.
        const quint32 id = c.id;
        // Each move is sent to the device at once. The dialog only has Close, so nothing is undone
        // when it closes.
        QObject::connect(slider, &QSlider::valueChanged, dialog, [target, id](int value) {
            if (target)
                target->setControl(id, value);
        });
        form->addRow(c.name + QLatin1Char(':'), slider);
    }
    addButtons(dialog, QDialogButtonBox::Close);
    return show(dialog);
}

QDialog *openCompressionDialog(CameraBackend *camera, QWidget *parent)
{
    QFormLayout *form;
    QDialog *dialog =
        makeDialog("dlgCompression", QStringLiteral("Video Compression"), parent, &form);
    const CameraOptions current = camera->options();
    auto *codec = new QComboBox(dialog);
    codec->setObjectName(QStringLiteral("cboCodec"));
    codec->addItems({QStringLiteral("MJPEG (Motion JPEG)"), QStringLiteral("MPEG-4 Part 2")});
    // Only Mpeg4 maps to row 1; any other codec shows as MJPEG, and OK then writes Mjpeg.
    codec->setCurrentIndex(current.codec == CameraCodec::Mpeg4 ? 1 : 0);
    auto *quality = new QSlider(Qt::Horizontal, dialog);
    quality->setObjectName(QStringLiteral("sldQuality"));
    quality->setRange(1, 100);
    quality->setValue(current.quality);
    auto *qualityText = new QLabel(QString::number(current.quality), dialog);
    // The number under the slider follows it as it moves; the value is stored only on OK.
    QObject::connect(quality, &QSlider::valueChanged, qualityText,
                     [qualityText](int v) { qualityText->setText(QString::number(v)); });
    form->addRow(QStringLiteral("Compressor:"), codec);
    form->addRow(QStringLiteral("Quality:"), quality);
    form->addRow(QString(), qualityText);
    addButtons(dialog, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPointer<CameraBackend> target(camera);
    QObject::connect(dialog, &QDialog::accepted, dialog, [target, codec, quality] {
        if (!target)
            return;
        CameraOptions options = target->options();
        options.codec = codec->currentIndex() == 1 ? CameraCodec::Mpeg4 : CameraCodec::Mjpeg;
        options.quality = quality->value();
        target->setOptions(options);
    });
    return show(dialog);
}

QDialog *openAudioFormatDialog(CameraBackend *camera, QWidget *parent)
{
    QFormLayout *form;
    QDialog *dialog = makeDialog("dlgAudioFormat", QStringLiteral("Audio Format"), parent, &form);
    const CameraOptions current = camera->options();
    auto *rate = new QComboBox(dialog);
    rate->setObjectName(QStringLiteral("cboRate"));
    for (int r : kSampleRates) {
        // Each row keeps its rate in item data, and OK writes that number rather than parsing the
        // text.
        rate->addItem(QStringLiteral("%1 Hz").arg(r), r);
        if (r == current.audioSampleRate)
            rate->setCurrentIndex(rate->count() - 1);
    }
    auto *channels = new QComboBox(dialog);
    channels->setObjectName(QStringLiteral("cboChannels"));
    channels->addItem(QStringLiteral("Mono"), 1);
    channels->addItem(QStringLiteral("Stereo"), 2);
    // Only a channel count of 1 shows Mono. Any other count shows Stereo, and OK then writes 2.
    channels->setCurrentIndex(current.audioChannels == 1 ? 0 : 1);
    form->addRow(QStringLiteral("Sample rate:"), rate);
    form->addRow(QStringLiteral("Channels:"), channels);
    form->addRow(new QLabel(QStringLiteral("16-bit PCM"), dialog));
    addButtons(dialog, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPointer<CameraBackend> target(camera);
    QObject::connect(dialog, &QDialog::accepted, dialog, [target, rate, channels] {
        if (!target)
            return;
        CameraOptions options = target->options();
        options.audioSampleRate = rate->currentData().toInt();
        options.audioChannels = channels->currentData().toInt();
        target->setOptions(options);
    });
    return show(dialog);
}

} // namespace qm
