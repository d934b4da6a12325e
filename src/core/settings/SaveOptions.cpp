/*
 * Stores the Options dialog's values as REG_SZ text through a RegistryRoutines instance wrapped in
 * a small writer, switching its subkey before each group of values. The writer ANDs every write
 * result into one flag, so a failed write turns the result false while the later writes still run.
 * saveOptions changes appOptions() in three places: the player mode and toPath at once, then
 * getOptions() reloads every option, and then toPath is set again when the form's path is not
 * empty. The program keys are created first because writes only open keys that already exist.
 */
#include "core/settings/SaveOptions.h"

#include "core/settings/RegistryRoutines.h"

namespace qm {

namespace {

// Writes REG_SZ values into one subkey and remembers whether any write failed.
class OptionsWriter {
public:
    // The name applies to every later write until the next call.
    void subkey(const char *name) { m_reg.subkey = QString::fromLatin1(name); }
    void text(const char *name, const QString &value)
    {
        // The write is on the left of && so it still runs after an earlier failure; m_stored can
        // only go from true to false.
        m_stored = m_reg.setRegistryValue(QString::fromLatin1(name), value, REG_SZ) && m_stored;
    }
    void check(const char *name, bool ticked)
    {
        text(name, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Decimal text of the signed value, so a colour of -16777216 is stored as "-16777216".
    void number(const char *name, qint32 value) { text(name, QString::number(value)); }
    bool stored() const { return m_stored; }

private:
    RegistryRoutines m_reg;
    bool m_stored = true;
};

} // namespace

SaveOptionsResult saveOptions(const AppOptions &form)
{
    // Writes never create keys, so the subkeys must exist first; a subkey that is still missing
    // makes its writes fail and `stored` false.
    createProgramKeys();
    OptionsWriter w;
    SaveOptionsResult result;

    w.subkey("General");
    w.check("chkDisplayPlayer", form.displayPlayer);
    w.check("chkDisplayGridHotTrack", form.displayGridHotTrack);
    w.check("chkDisplayTitle", form.displayTitle);
    w.check("chkDisplayGridLine", form.displayGridLine);
    w.number("picColor", form.appColor);
    w.number("picTextColor", form.fontColor);
    w.check("chkCloseAddWindowAfterAddingFiles", form.closeAddWindowAfterAddingFiles);
    w.check("chkDisplaySplash", form.displaySplash);
    w.check("chkOpenAddMenu", form.openAddMenu);
    // Any mode other than 1 is stored as 0; for example, 2 becomes "0".
    const int playerMode = form.videoPlayerMode == 1 ? 1 : 0;
    w.number("VideoPlayerMode", playerMode);
    appOptions().videoPlayerMode = playerMode;
    const int simultaneous = form.simultaneousConversions;
    // A value outside the range, such as 7 or -3, is stored as "1"; appOptions() is not updated
    // here.
    w.number("SimultaneousConversions",
             simultaneous >= kSimultaneousAutomatic && simultaneous <= kMostSimultaneous
                 ? simultaneous
                 : 1);
    // The comparison uses the path from before this save, so it must run before the copy on the
    // next line.
    result.listsFolderChanged = form.toPath != appOptions().toPath;
    appOptions().toPath = form.toPath;
    w.text("txtToPath", form.toPath);

    w.subkey("Events");
    w.check("chkOpenDestFolder", form.openDestFolderAtEnd);
    w.check("chkTurnOffComputer", form.turnOffComputer);
    w.check("chkPlaySound", form.playSound);
    w.text("txtPlayAtEnd", form.playAtEnd);
    w.check("chkNoticeApp", form.noticeApp);
    w.text("txtAppNotice", form.appNotice);

    w.subkey("IDv Tags");
    w.text("txtIDvTitle", form.idvTitle);
    w.text("txtIDvAuthor", form.idvAuthor);
    w.text("txtIDvComment", form.idvComment);

    getOptions();
    // An empty form path leaves whatever getOptions() read back.
    if (!form.toPath.isEmpty())
        appOptions().toPath = form.toPath;
    result.stored = w.stored();
    return result;
}

bool storeDisplayColor(OptionsColor which, qint32 color)
{
    createProgramKeys();
    RegistryRoutines reg;
    reg.subkey = QStringLiteral("Display");
    // Any colour other than Application is stored under picTextColor.
    const QString name = which == OptionsColor::Application ? QStringLiteral("picColor")
                                                            : QStringLiteral("picTextColor");
    return reg.setRegistryValue(name, QString::number(color), REG_SZ);
}

} // namespace qm
