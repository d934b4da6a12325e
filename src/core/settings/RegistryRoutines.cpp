/*
 * Emulates a registry key tree on an INI file read through QSettings: the key root names the file,
 * backslash-separated subkeys become nested groups, and each existing key holds an empty marker
 * value. Each operation on the store opens the file anew with openStore and, when it writes, ends
 * with syncSettings. Values are wrapped by type on write and unwrapped on read, with environment
 * expansion for REG_EXPAND_SZ. The subkey member chooses the key that value reads and writes use.
 */
#include "core/settings/RegistryRoutines.h"

#include "core/common/EditionProfile.h"
#include "core/settings/SettingsSync.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <memory>

namespace qm {

namespace {

// The empty value that marks a key as existing, like the unnamed value of a registry key.
const QString kKeyMarker = QStringLiteral(".key");

// Values of the types INI text cannot tell apart are kept as a one-entry map keyed by the
// type's name; REG_SZ is plain text and REG_BINARY a byte array.
const QString kExpand = QStringLiteral("REG_EXPAND_SZ");
const QString kDword = QStringLiteral("REG_DWORD");
const QString kMulti = QStringLiteral("REG_MULTI_SZ");

// Opens the file of a key root "SOFTWARE\<company>\<application>"; nullptr for any other root.
std::unique_ptr<QSettings> openStore(const QString &keyRoot)
{
    // Example: "SOFTWARE\C\A" gives the file <config>/C/A.conf; empty pieces from doubled
    // backslashes are skipped, and SOFTWARE is matched ignoring case.
    const QStringList parts = keyRoot.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() != 3 || parts[0].compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive))
        return nullptr;
    return std::make_unique<QSettings>(configFilePath(parts[1], parts[2]), QSettings::IniFormat);
}

QString expandEnvironment(QString text)
{
    // Matches ${NAME}, $NAME or %NAME%; each match sets exactly one of the three captures.
    static const QRegularExpression re(
        QStringLiteral("\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}|\\$([A-Za-z_][A-Za-z0-9_]*)|%([^%]+)%"));
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString name = m.captured(1);
        if (name.isEmpty())
            name = m.captured(2);
        if (name.isEmpty())
            name = m.captured(3);
        // Text between matches is copied unchanged: with HOME set to /h, "%HOME%/x" gives "/h/x".
        out += text.mid(last, m.capturedStart() - last);
        // An unknown variable stays as written, as the system's expansion does.
        out += qEnvironmentVariableIsSet(name.toLocal8Bit().constData())
                   ? qEnvironmentVariable(name.toLocal8Bit().constData())
                   : m.captured(0);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

QString textOf(const QVariant &value)
{
    // Booleans and string lists get fixed text forms: true gives "1", and a list of a and b gives
    // "a,b".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

QString configFilePath(const QString &company, const QString &application)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME falls back to ~/.config.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QLatin1Char('/') + company + QLatin1Char('/') + application +
           QStringLiteral(".conf");
}

QString programKeyRoot()
{
    const EditionProfile &p = editionProfile();
    // Company and application come from the edition profile, so each edition has its own settings
    // file.
    return QStringLiteral("SOFTWARE\\") + p.appCompany + QLatin1Char('\\') + p.appName;
}

QString settingsFilePath()
{
    const auto store = openStore(programKeyRoot());
    return store->fileName();
}

RegistryRoutines::RegistryRoutines() : keyRoot(programKeyRoot()), subkey(QStringLiteral("General"))
{}

// Example: "Events\Sub" gives "Events/Sub"; "" or "\" gives "", which callers take as the root
// key.
QString RegistryRoutines::group(const QString &sub) const
{
    QStringList pieces = sub.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return pieces.join(QLatin1Char('/'));
}

bool RegistryRoutines::keyExists(const QString &sub) const
{
    const auto store = openStore(keyRoot);
    // A key exists only while the settings file does; the root exists whenever the file does.
    if (!store || !QFileInfo::exists(store->fileName()))
        return false;
    const QString g = group(sub);
    if (g.isEmpty())
        return true;
    // Other keys exist by their marker alone, whether or not they hold values.
    return store->contains(g + QLatin1Char('/') + kKeyMarker);
}

bool RegistryRoutines::keyExists() const { return keyExists(subkey); }

QVariant RegistryRoutines::getRegistryValue(const QString &valueName,
                                            const QVariant &defaultValue) const
{
    // The default comes back for an empty name, a missing key or value, an unknown wrapped type
    // and any empty text.
    if (valueName.isEmpty() || !keyExists(subkey))
        return defaultValue;
    const auto store = openStore(keyRoot);
    const QString g = group(subkey);
    const QString key = g.isEmpty() ? valueName : g + QLatin1Char('/') + valueName;
    const QVariant stored = store->value(key);
    if (!stored.isValid())
        return defaultValue;

    if (stored.typeId() == QMetaType::QByteArray)
        return stored; // REG_BINARY
    if (stored.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = stored.toMap();
        if (map.contains(kDword))
            return QVariant(qint32(map.value(kDword).toLongLong()));
        if (map.contains(kExpand)) {
            const QString text = map.value(kExpand).toString();
            // Expansion happens on read, so the file keeps the variables as written.
            return text.isEmpty() ? defaultValue : QVariant(expandEnvironment(text));
        }
        if (map.contains(kMulti)) {
            QString text = map.value(kMulti).toString();
            QString first = text;
            // The value counts as empty when its text before the first NUL is empty; otherwise
            // only the trailing NULs are dropped.
            if (trimNull(first).isEmpty())
                return defaultValue;
            while (text.endsWith(QChar(0)))
                text.chop(1);
            return text;
        }
        return defaultValue;
    }
    const QString text = textOf(stored);
    return text.isEmpty() ? defaultValue : QVariant(text);
}

bool RegistryRoutines::setRegistryValue(const QString &valueName, const QVariant &value,
                                        int valueType)
{
    // Writing needs an existing key, made first with createKey, and may not overwrite the marker,
    // which holds the key's existence.
    if (!keyExists() || valueName.isEmpty() || valueName == kKeyMarker)
        return false;
    QVariant stored;
    switch (valueType) {
    case REG_SZ:
        stored = textOf(value);
        break;
    case REG_EXPAND_SZ:
        stored = QVariantMap{{kExpand, textOf(value)}};
        break;
    case REG_MULTI_SZ:
        stored = QVariantMap{{kMulti, textOf(value)}};
        break;
    case REG_BINARY:
        stored = value.toByteArray();
        break;
    case REG_DWORD:
        // Cut to 32 bits before storing, matching the read: 4294967295 is stored as -1.
        stored = QVariantMap{{kDword, qint64(qint32(value.toLongLong()))}};
        break;
    default:
        return true; // an unknown type writes nothing and reports success
    }
    const auto store = openStore(keyRoot);
    const QString g = group(subkey);
    store->setValue(g.isEmpty() ? valueName : g + QLatin1Char('/') + valueName, stored);
    // The result is what syncSettings reports for writing the file.
    return syncSettings(*store);
}

QString RegistryRoutines::trimNull(QString &item)
{
    // Truncates in place at the first NUL and returns the shortened text; text without a NUL is
    // unchanged.
    const qsizetype nul = item.indexOf(QChar(0));
    if (nul >= 0)
        item.truncate(nul);
    return item;
}

bool RegistryRoutines::createKey(const QString &keyName)
{
    const auto store = openStore(keyRoot);
    if (!store)
        return false;
    // An empty keyName creates the current subkey.
    const QString g = group(keyName.isEmpty() ? subkey : keyName);
    // Every key along the path gets its marker, so each of them exists.
    QString path;
    // Example: "A\B" writes A/.key and A/B/.key, skipping markers that are already there.
    for (const QString &piece : g.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + piece;
        if (!store->contains(path + QLatin1Char('/') + kKeyMarker))
            store->setValue(path + QLatin1Char('/') + kKeyMarker, QString());
    }
    // For the root a marker is written only while the file is missing; this makes the file, and so
    // the root key, exist.
    if (g.isEmpty() && !QFileInfo::exists(store->fileName()))
        store->setValue(kKeyMarker, QString());
    return syncSettings(*store);
}

bool RegistryRoutines::deleteKey(const QString &keyName)
{
    const QString g = group(keyName);
    // The root cannot be deleted this way, and a missing key gives false.
    if (g.isEmpty() || !keyExists(keyName))
        return false;
    const auto store = openStore(keyRoot);
    // Removing the group removes its marker, its values and every subkey below it.
    store->remove(g);
    return syncSettings(*store);
}

bool RegistryRoutines::deleteValue(const QString &valueName)
{
    // The marker cannot be removed as a value, since that would make the key stop existing.
    if (!keyExists() || valueName.isEmpty() || valueName == kKeyMarker)
        return false;
    const auto store = openStore(keyRoot);
    const QString g = group(subkey);
    store->remove(g.isEmpty() ? valueName : g + QLatin1Char('/') + valueName);
    return syncSettings(*store);
}

QStringList RegistryRoutines::enumRegistryKeys(const QString &keyPath) const
{
    if (!keyExists(keyPath))
        return {};
    const auto store = openStore(keyRoot);
    const QString g = group(keyPath);
    if (!g.isEmpty())
        store->beginGroup(g);
    // Subkeys show up as child groups because each holds at least its marker.
    return store->childGroups();
}

QMap<QString, QVariant> RegistryRoutines::enumRegistryValues(const QString &keyPath) const
{
    QMap<QString, QVariant> values;
    if (!keyExists(keyPath))
        return values;
    // A copy pointed at keyPath, so each value is decoded by getRegistryValue's type rules.
    RegistryRoutines reader = *this;
    reader.subkey = keyPath;
    const auto store = openStore(keyRoot);
    const QString g = group(keyPath);
    if (!g.isEmpty())
        store->beginGroup(g);
    for (const QString &name : store->childKeys()) {
        // The marker is not a value of the key and is left out.
        if (name != kKeyMarker)
            values.insert(name, reader.getRegistryValue(name));
    }
    return values;
}

bool createProgramKeys()
{
    RegistryRoutines reg;
    bool ok = true;
    for (const char *name : {"General", "Events", "IDv Tags", "Display"}) {
        reg.subkey = QString::fromLatin1(name);
        // createKey is called before the && test, so a failure on one key does not skip the
        // others, and ok keeps any failure.
        if (!reg.keyExists())
            ok = reg.createKey() && ok;
    }
    return ok;
}

} // namespace qm
