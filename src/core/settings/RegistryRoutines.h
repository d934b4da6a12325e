#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm {

// Value types of the store (the classic registry type codes).
enum RegistryType : int {
    REG_SZ = 1,        // text
    REG_EXPAND_SZ = 2, // text whose $VAR, ${VAR} and %VAR% are expanded on reading
    REG_BINARY = 3,    // bytes
    REG_DWORD = 4,     // 32-bit integer
    REG_MULTI_SZ = 7   // text with embedded NULs
};

constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;

// "SOFTWARE\Brenwick\Quillmoor": the program's root key.
QString programKeyRoot();

// The settings store. A key path "SOFTWARE\<company>\<application>" is the INI file
// $XDG_CONFIG_HOME/<company>/<application>.conf (~/.config/Brenwick/Quillmoor.conf);
// a subkey is a group of that file ("General", "Events", "IDv Tags", "Display"). Every value
// the program writes is REG_SZ text. Each window that stores settings owns its own instance,
// points it at the program's root and picks a subkey before each group of reads or writes.
//
// Writes open existing keys only and never create them; createProgramKeys() creates the
// program's four subkeys at first start. No operation raises an error to its caller.
class RegistryRoutines {
public:
    // Starts on HKEY_LOCAL_MACHINE, the program's root key and the subkey "General".
    RegistryRoutines();

    quint32 hkey = HKEY_LOCAL_MACHINE;
    QString keyRoot;
    QString subkey;

    // The stored value converted by its type, or the default when the key does not open, the
    // value does not exist or its text is empty (a REG_MULTI_SZ whose first string is empty
    // counts as empty). A missing default is the null QVariant.
    QVariant getRegistryValue(const QString &valueName, const QVariant &defaultValue = {}) const;

    // Writes the value by the type code. True when written, and also for a type code that is
    // none of 1, 2, 3, 4, 7 (nothing is written then); False when the key does not exist or the
    // store cannot be written.
    bool setRegistryValue(const QString &valueName, const QVariant &value, int valueType = REG_SZ);

    // True when keyRoot\Subkey exists.
    bool keyExists() const;

    // Cuts the text before its first NUL, in place, and returns it.
    static QString trimNull(QString &item);

    // Creates keyRoot\keyName (keyRoot\Subkey when no name is given) with its parents.
    bool createKey(const QString &keyName = QString());
    // Deletes keyRoot\keyName with its values and subkeys.
    bool deleteKey(const QString &keyName);
    // Deletes one value of keyRoot\Subkey.
    bool deleteValue(const QString &valueName);
    // The subkeys of keyRoot\keyPath (keyRoot itself when the path is empty).
    QStringList enumRegistryKeys(const QString &keyPath = QString()) const;
    // The name/value pairs of keyRoot\keyPath.
    QMap<QString, QVariant> enumRegistryValues(const QString &keyPath = QString()) const;

private:
    QString group(const QString &sub) const;
    bool keyExists(const QString &sub) const;
};

// $XDG_CONFIG_HOME/<company>/<application>.conf (~/.config/... without XDG_CONFIG_HOME).
QString configFilePath(const QString &company, const QString &application);

// The file behind the program's root key.
QString settingsFilePath();

// Creates the program's subkeys "General", "Events", "IDv Tags" and "Display" when missing.
// True when all four exist afterwards.
bool createProgramKeys();

} // namespace qm
