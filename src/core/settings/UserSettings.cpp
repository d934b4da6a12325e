#include "core/settings/UserSettings.h"

#include "core/common/EditionProfile.h"
#include "core/settings/RegistryRoutines.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace qm {

namespace {

QString settingsKey(const QString &appName, const QString &section, const QString &key)
{
    return appName + QLatin1Char('/') + section + QLatin1Char('/') + key;
}

QSettings userStore()
{
    return QSettings(ConfigFilePath(editionProfile().g_sAppCompany, QStringLiteral("UserSettings")),
                     QSettings::IniFormat);
}

} // namespace

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const QString value = userStore().value(settingsKey(appName, section, key)).toString();
    return value.isEmpty() ? defaultValue : value;
}

void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value)
{
    QSettings store = userStore();
    store.setValue(settingsKey(appName, section, key), value);
    store.sync();
}

QString DialogSettingsAppName() { return QStringLiteral("QuillmoorDialogs"); }

QString LoadCaptureFile()
{
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath();
    return GetSetting(editionProfile().g_sAppName, QStringLiteral("Camera"),
                      QStringLiteral("CaptureFile"), videos + QStringLiteral("/capture.avi"));
}

void SaveCaptureFile(const QString &path)
{
    SaveSetting(editionProfile().g_sAppName, QStringLiteral("Camera"),
                QStringLiteral("CaptureFile"), path);
}

QString LoadLastPath()
{
    return GetSetting(DialogSettingsAppName(), QStringLiteral("path"), QStringLiteral("last_path"),
                      QDir::homePath() + QLatin1Char('/'));
}

void SaveLastPath(const QString &folder)
{
    SaveSetting(DialogSettingsAppName(), QStringLiteral("path"), QStringLiteral("last_path"),
                folder);
}

} // namespace qm
