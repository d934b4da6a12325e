/*
 * Builds the About dialog as one vertical column: an icon, the bold enlarged title, the edition, a
 * one-line description, the runtime library versions, rich-text licence notes with links, the
 * credits and an OK button. addLabel gives each text label its object name, word wrap and mouse
 * selection. versionsText and licencesText build their strings from the engine's version and
 * licence calls and from Qt. makeAboutBox only constructs the dialog; showAboutBox runs it
 * modally, and the dialog deletes itself when it closes.
 */
#include "gui/app/AboutBox.h"

#include "core/common/EditionProfile.h"
#include "engine/EngineVersion.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

namespace qm {

namespace {

// The label is created without a parent; addWidget reparents it to the layout's widget, so the
// dialog owns and deletes it. The label is returned so callers can also set its alignment or text
// format. The selection flag lets the user copy the text, for example the version lines.
QLabel *addLabel(QVBoxLayout *layout, const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    label->setOpenExternalLinks(true);
    layout->addWidget(label);
    return label;
}

// Gives two lines. The first is the FFmpeg version, with the engine's library versions in
// parentheses. The second is the Qt version loaded at run time (qVersion()) and the one compiled
// against (QT_VERSION_STR); these differ when the program runs on a newer Qt than it was built
// with.
QString versionsText()
{
    return QStringLiteral("FFmpeg %1 (%2)\nQt %3 (built with Qt %4)")
        .arg(QString::fromUtf8(engine::ffmpegVersion()),
             QString::fromUtf8(engine::libraryVersions()), QString::fromLatin1(qVersion()),
             QStringLiteral(QT_VERSION_STR));
}

QString licencesText()
{
    // The licence name comes from the engine at run time. It is HTML-escaped before it goes into
    // this rich-text string, so a character such as < or & in it shows as text, not markup.
    return QStringLiteral(
               "The FFmpeg libraries are used under the %1 (as they were built), "
               "<a href=\"https://ffmpeg.org/legal.html\">ffmpeg.org/legal.html</a>.<br>"
               "Qt is used under the GNU Lesser General Public License version 3, "
               "<a href=\"https://www.qt.io/licensing/\">qt.io/licensing</a>.<br>"
               "The toolbar and menu icons come from the Tango icon theme, which is in the "
               "public domain.")
        .arg(QString::fromUtf8(engine::ffmpegLicense()).toHtmlEscaped());
}

} // namespace

QDialog *makeAboutBox(QWidget *parent)
{
    auto *box = new QDialog(parent);
    box->setObjectName(QStringLiteral("frmAbout"));
    box->setWindowTitle(QStringLiteral("About ") + appTitle());
    box->setModal(true);
    // The dialog deletes itself once closed, so a caller of makeAboutBox must not touch the
    // pointer after the dialog has been closed.
    box->setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(box);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/AAA.png")).pixmap(48, 48));
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    QLabel *title = addLabel(layout, QStringLiteral("lblTitle"), appTitle());
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Scales the default label font by half again, e.g. 10 pt becomes 15 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    addLabel(layout, QStringLiteral("lblEdition"),
             editionName(editionProfile().edition) + QStringLiteral(" edition"))
        ->setAlignment(Qt::AlignHCenter);
    addLabel(layout, QStringLiteral("lblDescription"),
             QStringLiteral("A batch media converter: convert lists of video and audio files "
                            "with one Scenario in one run."))
        ->setAlignment(Qt::AlignHCenter);
    addLabel(layout, QStringLiteral("lblVersions"), versionsText());
    // Rich text is set explicitly so the two anchors render as clickable links that
    // setOpenExternalLinks sends to the desktop browser.
    addLabel(layout, QStringLiteral("lblLicences"), licencesText())->setTextFormat(Qt::RichText);
    addLabel(layout, QStringLiteral("lblCredits"),
             QStringLiteral("Credits: written by the Quillmoor developers. Conversion by the "
                            "FFmpeg project's libraries, windows by the Qt toolkit, icons by "
                            "the Tango Desktop Project."));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // OK accepts, which closes the dialog; WA_DeleteOnClose then frees it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    layout->addWidget(buttons);
    box->setMinimumWidth(460);
    return box;
}

// exec blocks until the dialog closes; the pointer is not kept because the dialog deletes itself
// on close.
void showAboutBox(QWidget *parent) { makeAboutBox(parent)->exec(); }

} // namespace qm
