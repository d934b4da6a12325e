/*
 * Builds the About box with no parent and checks its object name, modality, title and label texts
 * against the application title, the engine and Qt version strings and a set of licence names. It
 * then presses OK and checks that the dialog has been destroyed. A QPointer holds the box because
 * it becomes null when the object is deleted, which is what the last expectation reads.
 */
#include "QtPrinters.h"
#include "WaitFor.h"

#include "core/common/EditionProfile.h"
#include "engine/EngineVersion.h"
#include "gui/app/AboutBox.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qm;

TEST(AboutBox, ShowsNameVersionsLicencesAndCredits)
{
    QPointer<QDialog> box = makeAboutBox(nullptr);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->objectName(), "frmAbout");
    EXPECT_TRUE(box->isModal());
    EXPECT_TRUE(box->windowTitle().contains(appTitle()));
    // Looks up a label by object name. A missing label gives a "<no name>" placeholder, so the
    // expectations fail on that text instead of dereferencing null.
    auto text = [&](const char *name) {
        auto *label = box->findChild<QLabel *>(name);
        return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    };
    EXPECT_EQ(text("lblTitle"), appTitle());
    const QString versions = text("lblVersions");
    EXPECT_TRUE(versions.contains(QString::fromUtf8(engine::ffmpegVersion())))
        << versions.toStdString();
    EXPECT_TRUE(versions.contains(QString::fromUtf8(engine::libraryVersions())))
        << versions.toStdString();
    EXPECT_TRUE(versions.contains(QStringLiteral("Qt ") + qVersion())) << versions.toStdString();
    const QString licences = text("lblLicences");
    for (const QString &part :
         {QString::fromUtf8(engine::ffmpegLicense()), QStringLiteral("Lesser General Public"),
          QStringLiteral("Tango"), QStringLiteral("public domain")})
        EXPECT_TRUE(licences.contains(part))
            << part.toStdString() << " in " << licences.toStdString();
    EXPECT_FALSE(text("lblCredits").isEmpty());

    // OK closes the box, which then goes away by itself.
    box->show();
    box->findChild<QPushButton *>("cmdOK")->click();
    EXPECT_EQ(box->result(), QDialog::Accepted);
    // Runs the pending deferred deletions, so a box that queued its own deletion on closing is
    // gone before the QPointer is checked.
    test::flushDeferredDeletes();
    EXPECT_FALSE(box);
}
