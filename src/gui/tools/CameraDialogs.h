#pragma once

class QDialog;
class QWidget;

namespace qm {

class CameraBackend;

// The device's small settings dialogs, opened window-modal over `parent` (not blocking) and
// deleted on close. Each changes the component's settings when accepted ("Source" at once,
// as its sliders move).
QDialog *openFormatDialog(CameraBackend *camera, QWidget *parent);      // "dlgFormat"
QDialog *openSourceDialog(CameraBackend *camera, QWidget *parent);      // "dlgSource"
QDialog *openCompressionDialog(CameraBackend *camera, QWidget *parent); // "dlgCompression"
QDialog *openAudioFormatDialog(CameraBackend *camera, QWidget *parent); // "dlgAudioFormat"

} // namespace qm
