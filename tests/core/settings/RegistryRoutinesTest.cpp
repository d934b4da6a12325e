/*
 * Checks RegistryRoutines, which keeps registry-style keys and values in one INI settings file
 * under the config folder, split into a key root, a subkey for each page, and typed values. A
 * write succeeds only into a subkey that already exists, which createProgramKeys makes. A read of
 * a missing value gives the default passed in, or a null QVariant when there is none. Each value
 * type code has its own rule for storing and reading back, as the round-trip table shows. The
 * fixture deletes the file before and after each test.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/settings/RegistryRoutines.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Each test starts from a store without file.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(settingsFilePath()); }
    void TearDown() override { QFile::remove(settingsFilePath()); }
};

} // namespace

TEST_F(RegistryTest, TheStoreIsTheIniFileUnderTheConfigFolder)
{
    // The key root keeps a Windows-style path with backslashes even though the store is a plain
    // file.
    EXPECT_EQ(programKeyRoot(), QStringLiteral("SOFTWARE\\Brenwick\\Quillmoor"));
    EXPECT_EQ(settingsFilePath(), test::tempRoot() + "/config/Brenwick/Quillmoor.conf");
    RegistryRoutines reg;
    // A new object starts at HKEY_LOCAL_MACHINE and the General subkey.
    EXPECT_EQ(reg.hkey, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.keyRoot, programKeyRoot());
    EXPECT_EQ(reg.subkey, QStringLiteral("General"));
}

TEST_F(RegistryTest, WritesOpenExistingKeysOnlyUntilTheProgramKeysAreCreated)
{
    RegistryRoutines reg;
    EXPECT_FALSE(reg.keyExists());
    // Before the program keys exist, the write fails and does not even create the file, and the
    // read gives back the default "0".
    EXPECT_FALSE(reg.setRegistryValue("chkDisplayPlayer", "1", REG_SZ));
    EXPECT_FALSE(QFileInfo::exists(settingsFilePath()));
    EXPECT_EQ(reg.getRegistryValue("chkDisplayPlayer", "0").toString(), "0");

    ASSERT_TRUE(createProgramKeys());
    // These four are the subkeys that createProgramKeys makes.
    for (const char *sub : {"General", "Events", "IDv Tags", "Display"}) {
        reg.subkey = QString::fromLatin1(sub);
        EXPECT_TRUE(reg.keyExists()) << sub;
    }
    reg.subkey = "Nowhere";
    EXPECT_FALSE(reg.keyExists());
    // A subkey that was never created takes no writes, and a read of it with no default is null.
    EXPECT_FALSE(reg.setRegistryValue("x", "1"));
    EXPECT_TRUE(reg.getRegistryValue("x").isNull());

    reg.subkey = "General";
    EXPECT_TRUE(reg.setRegistryValue("chkDisplayPlayer", "1", REG_SZ));
    EXPECT_EQ(reg.getRegistryValue("chkDisplayPlayer", "0").toString(), "1");
    // Creating again keeps what is stored.
    ASSERT_TRUE(createProgramKeys());
    EXPECT_EQ(reg.getRegistryValue("chkDisplayPlayer").toString(), "1");
    // The subkeys are listed in alphabetical order, not in the order they were created.
    EXPECT_EQ(reg.enumRegistryKeys(), QStringList({"Display", "Events", "General", "IDv Tags"}));
}

TEST_F(RegistryTest, ValuesRoundTripByType)
{
    ASSERT_TRUE(createProgramKeys());
    RegistryRoutines reg;
    reg.subkey = "IDv Tags";
    // The variable is set for the expand row; QM_UNSET_VAR is never set, so its reference is left
    // as written.
    qputenv("QM_TEST_VAR", "expanded");

    // multi holds items separated by NUL characters and closed by two NULs, as REG_MULTI_SZ data
    // is laid out.
    const QString multi = QString("first") + QChar(0) + "second" + QChar(0) + QChar(0);
    const QString emptyFirst = QString(QChar(0)) + "second" + QChar(0) + QChar(0);
    const struct {
        const char *name;
        QVariant value;
        int type;
        QVariant expected;
    } rows[] = {
        {"text", QString("Grüße, \"quoted\" = ; # %x%"), REG_SZ,
         QString("Grüße, \"quoted\" = ; # %x%")},
        {"number", 42, REG_SZ, QString("42")},
        {"check", true, REG_SZ, QString("1")},
        {"empty", QString(), REG_SZ, QString("default")},
        {"expand", QString("$QM_TEST_VAR/%QM_TEST_VAR%/${QM_TEST_VAR}/$QM_UNSET_VAR"),
         REG_EXPAND_SZ, QString("expanded/expanded/expanded/$QM_UNSET_VAR")},
        {"binary", QByteArray("\x00\x01\xff", 3), REG_BINARY, QByteArray("\x00\x01\xff", 3)},
        {"dword", qint64(0x1FFFFFFFFLL), REG_DWORD, QVariant(qint32(-1))},
        {"multi", multi, REG_MULTI_SZ, QString("first") + QChar(0) + "second"},
        {"multiEmptyFirst", emptyFirst, REG_MULTI_SZ, QString("default")},
    };
    for (const auto &r : rows) {
        EXPECT_TRUE(reg.setRegistryValue(r.name, r.value, r.type)) << r.name;
        EXPECT_EQ(reg.getRegistryValue(r.name, QString("default")), r.expected) << r.name;
    }

    // An unknown type code writes nothing and reports success.
    EXPECT_TRUE(reg.setRegistryValue("unknown", "x", 11));
    EXPECT_TRUE(reg.getRegistryValue("unknown").isNull());
}

TEST_F(RegistryTest, SubkeysAreSeparateAndDeleteWorks)
{
    ASSERT_TRUE(createProgramKeys());
    RegistryRoutines reg;
    reg.subkey = "General";
    // Both subkeys get a picColor value, showing that a value name in one subkey does not touch
    // the same name in another.
    reg.setRegistryValue("picColor", "255");
    reg.subkey = "Display";
    EXPECT_TRUE(reg.getRegistryValue("picColor").isNull());
    reg.setRegistryValue("picColor", "-2147483633");

    reg.subkey = "General";
    // enumRegistryValues returns the values of the named subkey as a map keyed by name.
    EXPECT_EQ(reg.enumRegistryValues("General").value("picColor").toString(), "255");
    EXPECT_TRUE(reg.deleteValue("picColor"));
    EXPECT_TRUE(reg.getRegistryValue("picColor").isNull());
    EXPECT_TRUE(reg.keyExists()); // a key without values still exists

    // deleteKey removes the whole subkey, so keyExists is false for it afterwards.
    EXPECT_TRUE(reg.deleteKey("Display"));
    reg.subkey = "Display";
    EXPECT_FALSE(reg.keyExists());

    // A root that names no store opens nothing.
    RegistryRoutines other;
    other.keyRoot = "SOFTWARE\\AviSynth";
    other.subkey = QString();
    EXPECT_FALSE(other.keyExists());
    // Even with an empty value name, a read from a root with no store gives back the default.
    EXPECT_TRUE(other.getRegistryValue(QString(), "d") == QVariant("d"));
}

TEST_F(RegistryTest, HandEditedFileIsReadAsText)
{
    ASSERT_TRUE(createProgramKeys());
    {
        // The scope ends so that QSettings writes its file before RegistryRoutines reads it.
        QSettings raw(settingsFilePath(), QSettings::IniFormat);
        // QSettings stores a list here, but the read gives one string, "/films, new/", not a list.
        raw.setValue("General/txtToPath", QStringList({"/films", " new/"}));
    }
    RegistryRoutines reg;
    EXPECT_EQ(reg.getRegistryValue("txtToPath").toString(), "/films, new/");
}

TEST(RegistryTrimNull, CutsAtTheFirstNul)
{
    QString item = QString("abc") + QChar(0) + "def";
    // trimNull changes its argument in place as well as returning it, and text with no NUL comes
    // back unchanged.
    EXPECT_EQ(RegistryRoutines::trimNull(item), "abc");
    EXPECT_EQ(item, "abc");
    QString plain = "plain";
    EXPECT_EQ(RegistryRoutines::trimNull(plain), "plain");
}
