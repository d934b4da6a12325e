#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/common/AppPaths.h"
#include "core/common/EditionProfile.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qm;

TEST(EditionProfile, TitleAndSwitches)
{
    const EditionProfile &p = editionProfile();
    EXPECT_EQ(AppTitle(), QStringLiteral("Quillmoor 1.0"));
    EXPECT_EQ(p.g_sAppCompany, QStringLiteral("Brenwick"));
    EXPECT_EQ(p.g_sAppInsideVersion, QStringLiteral("1.0.4"));
    EXPECT_EQ(p.g_sBackColor, QStringLiteral("-2147483633"));
    EXPECT_TRUE(featureOn(p.g_lFeatureConverter));
    EXPECT_FALSE(featureOn(p.g_lFeatureJoiner));
    EXPECT_FALSE(featureOn(p.g_lFeatureSplitter));
    EXPECT_FALSE(featureOn(p.g_lFeatureCdBurner)); // -1 is off
    EXPECT_FALSE(featureOn(p.g_lFeatureListsTree));
    EXPECT_TRUE(featureOn(p.g_lFeatureVideoEffects));
    EXPECT_EQ(&editionProfile(), &p);
}

TEST(AppPaths, OverrideThenEnvironmentThenXdgDefault)
{
    EXPECT_EQ(AppDir(), test::appDir());
    const QString scratch = test::scratchDir();
    setAppDir(scratch + "/over//there/");
    EXPECT_EQ(AppDir(), scratch + "/over/there");
    EXPECT_EQ(AppDirPath("Scens"), scratch + "/over/there/Scens");
    setAppDir(QString());

    const QByteArray saved = qgetenv("QUILLMOOR_APPDIR");
    qunsetenv("QUILLMOOR_APPDIR");
    EXPECT_EQ(AppDir(), test::tempRoot() + "/data/Quillmoor");
    qputenv("QUILLMOOR_APPDIR", "relative/dir");
    EXPECT_EQ(AppDir(), QDir::currentPath() + "/relative/dir");
    qputenv("QUILLMOOR_APPDIR", saved);
    EXPECT_EQ(AppDir(), test::appDir());
}
