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
    void SetUp() override { QFile::remove(SettingsFilePath()); }
    void TearDown() override { QFile::remove(SettingsFilePath()); }
};

} // namespace

TEST_F(RegistryTest, TheStoreIsTheIniFileUnderTheConfigFolder)
{
    EXPECT_EQ(ProgramKeyRoot(), QStringLiteral("SOFTWARE\\Brenwick\\Quillmoor"));
    EXPECT_EQ(SettingsFilePath(), test::tempRoot() + "/config/Brenwick/Quillmoor.conf");
    RegistryRoutines reg;
    EXPECT_EQ(reg.hkey, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.KeyRoot, ProgramKeyRoot());
    EXPECT_EQ(reg.Subkey, QStringLiteral("General"));
}

TEST_F(RegistryTest, WritesOpenExistingKeysOnlyUntilTheProgramKeysAreCreated)
{
    RegistryRoutines reg;
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_FALSE(reg.SetRegistryValue("chkDisplayPlayer", "1", REG_SZ));
    EXPECT_FALSE(QFileInfo::exists(SettingsFilePath()));
    EXPECT_EQ(reg.GetRegistryValue("chkDisplayPlayer", "0").toString(), "0");

    ASSERT_TRUE(CreateProgramKeys());
    for (const char *sub : {"General", "Events", "IDv Tags", "Display"}) {
        reg.Subkey = QString::fromLatin1(sub);
        EXPECT_TRUE(reg.KeyExists()) << sub;
    }
    reg.Subkey = "Nowhere";
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_FALSE(reg.SetRegistryValue("x", "1"));
    EXPECT_TRUE(reg.GetRegistryValue("x").isNull());

    reg.Subkey = "General";
    EXPECT_TRUE(reg.SetRegistryValue("chkDisplayPlayer", "1", REG_SZ));
    EXPECT_EQ(reg.GetRegistryValue("chkDisplayPlayer", "0").toString(), "1");
    // Creating again keeps what is stored.
    ASSERT_TRUE(CreateProgramKeys());
    EXPECT_EQ(reg.GetRegistryValue("chkDisplayPlayer").toString(), "1");
    EXPECT_EQ(reg.EnumRegistryKeys(), QStringList({"Display", "Events", "General", "IDv Tags"}));
}

TEST_F(RegistryTest, ValuesRoundTripByType)
{
    ASSERT_TRUE(CreateProgramKeys());
    RegistryRoutines reg;
    reg.Subkey = "IDv Tags";
    qputenv("QM_TEST_VAR", "expanded");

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
        EXPECT_TRUE(reg.SetRegistryValue(r.name, r.value, r.type)) << r.name;
        EXPECT_EQ(reg.GetRegistryValue(r.name, QString("default")), r.expected) << r.name;
    }

    // An unknown type code writes nothing and reports success.
    EXPECT_TRUE(reg.SetRegistryValue("unknown", "x", 11));
    EXPECT_TRUE(reg.GetRegistryValue("unknown").isNull());
}

TEST_F(RegistryTest, SubkeysAreSeparateAndDeleteWorks)
{
    ASSERT_TRUE(CreateProgramKeys());
    RegistryRoutines reg;
    reg.Subkey = "General";
    reg.SetRegistryValue("picColor", "255");
    reg.Subkey = "Display";
    EXPECT_TRUE(reg.GetRegistryValue("picColor").isNull());
    reg.SetRegistryValue("picColor", "-2147483633");

    reg.Subkey = "General";
    EXPECT_EQ(reg.EnumRegistryValues("General").value("picColor").toString(), "255");
    EXPECT_TRUE(reg.DeleteValue("picColor"));
    EXPECT_TRUE(reg.GetRegistryValue("picColor").isNull());
    EXPECT_TRUE(reg.KeyExists()); // a key without values still exists

    EXPECT_TRUE(reg.DeleteKey("Display"));
    reg.Subkey = "Display";
    EXPECT_FALSE(reg.KeyExists());

    // A root that names no store opens nothing.
    RegistryRoutines other;
    other.KeyRoot = "SOFTWARE\\AviSynth";
    other.Subkey = QString();
    EXPECT_FALSE(other.KeyExists());
    EXPECT_TRUE(other.GetRegistryValue(QString(), "d") == QVariant("d"));
}

TEST_F(RegistryTest, HandEditedFileIsReadAsText)
{
    ASSERT_TRUE(CreateProgramKeys());
    {
        QSettings raw(SettingsFilePath(), QSettings::IniFormat);
        raw.setValue("General/txtToPath", QStringList({"/films", " new/"}));
    }
    RegistryRoutines reg;
    EXPECT_EQ(reg.GetRegistryValue("txtToPath").toString(), "/films, new/");
}

TEST(RegistryTrimNull, CutsAtTheFirstNul)
{
    QString item = QString("abc") + QChar(0) + "def";
    EXPECT_EQ(RegistryRoutines::TrimNull(item), "abc");
    EXPECT_EQ(item, "abc");
    QString plain = "plain";
    EXPECT_EQ(RegistryRoutines::TrimNull(plain), "plain");
}
