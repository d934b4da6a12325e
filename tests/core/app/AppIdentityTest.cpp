/*
 * Checks the fixed identity values of the default edition profile, and the order in which the
 * application folder is chosen: an explicit override first, then the QUILLMOOR_APPDIR environment
 * variable, then a default under the data root.
 */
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
    EXPECT_EQ(appTitle(), QStringLiteral("Quillmoor 1.0"));
    EXPECT_EQ(p.appCompany, QStringLiteral("Brenwick"));
    EXPECT_EQ(p.appInsideVersion, QStringLiteral("1.0.4"));
    EXPECT_EQ(p.backColor, QStringLiteral("-2147483633"));
    EXPECT_TRUE(featureOn(p.featureConverter));
    EXPECT_FALSE(featureOn(p.featureJoiner));
    EXPECT_FALSE(featureOn(p.featureSplitter));
    EXPECT_FALSE(featureOn(p.featureCdBurner)); // -1 is off
    EXPECT_FALSE(featureOn(p.featureListsTree));
    EXPECT_TRUE(featureOn(p.featureVideoEffects));
    // editionProfile returns the same object on every call.
    EXPECT_EQ(&editionProfile(), &p);
}

TEST(AppPaths, OverrideThenEnvironmentThenXdgDefault)
{
    EXPECT_EQ(qm::appDir(), test::appDir());
    const QString scratch = test::scratchDir();
    // The override is cleaned up: doubled and trailing slashes are dropped.
    setAppDir(scratch + "/over//there/");
    EXPECT_EQ(qm::appDir(), scratch + "/over/there");
    EXPECT_EQ(appDirPath("Scens"), scratch + "/over/there/Scens");
    // An empty override clears it, so the environment applies again.
    setAppDir(QString());

    const QByteArray saved = qgetenv("QUILLMOOR_APPDIR");
    qunsetenv("QUILLMOOR_APPDIR");
    // With the variable unset, the default is a folder under the test's temporary data root.
    EXPECT_EQ(qm::appDir(), test::tempRoot() + "/data/Quillmoor");
    qputenv("QUILLMOOR_APPDIR", "relative/dir");
    // A relative value is taken against the current directory.
    EXPECT_EQ(qm::appDir(), QDir::currentPath() + "/relative/dir");
    // Restores the variable so later tests see the test environment's folder again.
    qputenv("QUILLMOOR_APPDIR", saved);
    EXPECT_EQ(qm::appDir(), test::appDir());
}
