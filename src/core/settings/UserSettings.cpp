/*
 * Keeps per-user text settings in one INI file, opened again for each call, under keys built as
 * appName/section/key. Reads treat an empty stored text like a missing one and return the default.
 * Writes go through syncSettings, and its result is not passed on to the caller. The capture-file
 * and last-path helpers fix their names and defaults, and LastPathOverride replaces the last path
 * for the lifetime of one object.
 */
#include "core/settings/UserSettings.h"

#include "core/common/EditionProfile.h"
#include "core/settings/RegistryRoutines.h"
#include "core/settings/SettingsSync.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace qm {

namespace {

QString settingsKey(const QString &appName, const QString &section, const QString &key)
{
    // For example, ("QuillmoorDialogs", "path", "last_path") gives
    // "QuillmoorDialogs/path/last_path".
    return appName + QLatin1Char('/') + section + QLatin1Char('/') + key;
}

QSettings userStore()
{
    // The file name comes from the edition's company and the fixed name "UserSettings".
    return QSettings(configFilePath(editionProfile().appCompany, QStringLiteral("UserSettings")),
                     QSettings::IniFormat);
}

} // namespace

QString getSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const QString value = userStore().value(settingsKey(appName, section, key)).toString();
    // A value saved as empty text cannot be read back: the default comes back instead.
    return value.isEmpty() ? defaultValue : value;
}

void saveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value)
{
    QSettings store = userStore();
    store.setValue(settingsKey(appName, section, key), value);
    syncSettings(store);
}

QString dialogSettingsAppName() { return QStringLiteral("QuillmoorDialogs"); }

QString loadCaptureFile()
{
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath();
    return getSetting(editionProfile().appName, QStringLiteral("Camera"),
                      QStringLiteral("CaptureFile"), videos + QStringLiteral("/capture.avi"));
}

void saveCaptureFile(const QString &path)
{
    saveSetting(editionProfile().appName, QStringLiteral("Camera"), QStringLiteral("CaptureFile"),
                path);
}

QString loadLastPath()
{
    return getSetting(dialogSettingsAppName(), QStringLiteral("path"), QStringLiteral("last_path"),
                      QDir::homePath() + QLatin1Char('/'));
}

void saveLastPath(const QString &folder)
{
    saveSetting(dialogSettingsAppName(), QStringLiteral("path"), QStringLiteral("last_path"),
                folder);
}

LastPathOverride::LastPathOverride(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // This read has no default. When nothing is remembered, the destructor writes empty text, and
    // loadLastPath() then reads that as its home-folder default.
    m_saved =
        getSetting(dialogSettingsAppName(), QStringLiteral("path"), QStringLiteral("last_path"));
    m_active = true;
    saveLastPath(folder);
}

LastPathOverride::~LastPathOverride()
{
    // The remembered folder is restored only when the constructor replaced it, so an empty folder
    // leaves the setting untouched.
    if (m_active)
        saveLastPath(m_saved);
}

} // namespace qm
