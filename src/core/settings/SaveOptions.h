#pragma once

#include "core/settings/AppOptions.h"

#include <QString>

namespace qm {

// What the Options dialog's OK did.
struct SaveOptionsResult {
    bool listsFolderChanged = false; // the Items List main directory differs from the one before
    bool stored = true;              // every value was written
};

// The Options dialog's OK without the dialog: stores the values of `form` (one field a
// control; mainWidth and mainHeight are not the dialog's and are ignored) and reads every option
// back into appOptions().
//
// Order: "General": chkDisplayPlayer, chkDisplayGridHotTrack, chkDisplayTitle,
// chkDisplayGridLine, picColor, picTextColor, chkCloseAddWindowAfterAddingFiles,
// chkDisplaySplash, chkOpenAddMenu, VideoPlayerMode ("1" or "0", in appOptions() at once),
// SimultaneousConversions ("0" Automatic, "1".."4"; another number is stored as "1"), txtToPath
// (compared with appOptions().toPath first, then copied there); "Events": chkOpenDestFolder,
// chkTurnOffComputer, chkPlaySound, txtPlayAtEnd, chkNoticeApp, txtAppNotice; "IDv Tags":
// txtIDvTitle, txtIDvAuthor, txtIDvComment. Check boxes are "0"/"1", colours the decimal text of
// their signed 32-bit value. Missing subkeys are created first. Afterwards getOptions() runs and
// toPath is the form's directory again. A value that cannot be written keeps its old stored value
// and makes `stored` false; the others are still written.
SaveOptionsResult saveOptions(const AppOptions &form);

// A colour picked with a swatch of the Options dialog, stored at once under "Display"
// ("picColor" for the application colour, "picTextColor" for the font colour). The options of
// the program change only with OK. False when it could not be written.
enum class OptionsColor { Application, Font };
bool storeDisplayColor(OptionsColor which, qint32 color);

} // namespace qm
