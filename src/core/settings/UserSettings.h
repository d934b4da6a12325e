#pragma once

#include <QString>

namespace qm {

// The per-user store of application settings: application name, section, key, text value.
// It is the INI file $XDG_CONFIG_HOME/Brenwick/UserSettings.conf with one group per application
// name and section.

QString getSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
void saveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value);

// The application name under which the file dialogs keep "path"/"last_path".
QString dialogSettingsAppName();

// The camera's capture file: Quillmoor / Camera / CaptureFile (default: capture.avi in the
// user's videos folder, or home folder).
QString loadCaptureFile();
void saveCaptureFile(const QString &path);

// The open dialog's initial folder: path / last_path (default: the home folder with '/').
QString loadLastPath();
void saveLastPath(const QString &folder);

// Lets one open dialog start in `folder` (when it is not empty) and then puts the remembered
// folder back, so the folder of a one-off choice (a sound file) does not become the starting
// folder of the item dialogs.
class LastPathOverride {
public:
    explicit LastPathOverride(const QString &folder);
    ~LastPathOverride();
    LastPathOverride(const LastPathOverride &) = delete;
    LastPathOverride &operator=(const LastPathOverride &) = delete;

private:
    QString m_saved;
    bool m_active = false;
};

} // namespace qm
