#pragma once

#include <QString>

namespace qm {

// Main window size in twips used when no size is stored (0 or less).
constexpr int kDefaultMainWidth = 14205;
constexpr int kDefaultMainHeight = 7935;
// The colour options when none is stored (0x00BBGGRR): a mid blue for title bands and links,
// white title text. Black on black would leave a new user's titles unreadable.
constexpr qint32 kDefaultAppColor = 0x00A0522D;
constexpr qint32 kDefaultFontColor = 0x00FFFFFF;

// "Simultaneous conversions" set to Automatic (stored as 0), and the most slots it gives.
constexpr int kSimultaneousAutomatic = 0;
constexpr int kMostSimultaneous = 4;

// The program-wide options, filled by getOptions() at start and after the Options dialog's OK;
// every window reads its options from here. Settings value names in the comments
// ("subkey / value"); a missing value gives 0, false or "" unless another default is named.
struct AppOptions {
    bool closeAddWindowAfterAddingFiles = false; // General / chkCloseAddWindowAfterAddingFiles
    bool displaySplash = false;                  // General / chkDisplaySplash
    int videoPlayerMode = 0;                     // General / VideoPlayerMode: 1 only for "1"
    // General / SimultaneousConversions: "1".."4", "0" = Automatic; missing or unreadable 1.
    int simultaneousConversions = 1;
    bool openAddMenu = false;             // General / chkOpenAddMenu
    QString toPath;                       // General / txtToPath; default AppDir + "/Main/"
    bool displayPlayer = true;            // General / chkDisplayPlayer; missing: true
    bool displayGridLine = false;         // General / chkDisplayGridLine
    bool displayGridHotTrack = false;     // General / chkDisplayGridHotTrack
    bool displayTitle = false;            // General / chkDisplayTitle
    qint32 appColor = kDefaultAppColor;   // General / picColor: 0x00BBGGRR, < 0 system colours
    qint32 fontColor = kDefaultFontColor; // General / picTextColor
    int mainWidth = 0;  // General / l_Width, twips; 0 or less means kDefaultMainWidth
    int mainHeight = 0; // General / l_Height, twips; 0 or less means kDefaultMainHeight
    bool openDestFolderAtEnd = false; // Events / chkOpenDestFolder
    bool turnOffComputer = false;     // Events / chkTurnOffComputer
    bool playSound = false;           // Events / chkPlaySound
    QString playAtEnd;                // Events / txtPlayAtEnd; default AppDir + "/sound/notify.wav"
    bool noticeApp = false;           // Events / chkNoticeApp
    QString appNotice;                // Events / txtAppNotice
    QString idvAuthor;                // IDv Tags / txtIDvAuthor
    QString idvTitle;                 // IDv Tags / txtIDvTitle
    QString idvComment;               // IDv Tags / txtIDvComment
};

AppOptions &appOptions();

// Reads every option from the settings store into appOptions(), in the store's order. A value
// that is missing gives its default; a value that does not read as a number where one is
// expected leaves the field as it was. When "txtToPath" is empty (the first start) the Items
// List main directory AppDir + "/Main/" is used, created when missing and stored as
// "txtToPath"; when the path history is empty, firstDestinationFolder() goes into it.
void getOptions();

// How many items a run converts at once for the "Simultaneous conversions" option: the option
// itself, or for Automatic the machine's cores, at most kMostSimultaneous.
int simultaneousConversionSlots(int option);

// The first destination offered to a new user: the Videos folder (QStandardPaths'
// MoviesLocation) with a trailing '/', created when missing; "" when there is none.
QString firstDestinationFolder();

// Stores the main window size (twips) as General / l_Width and l_Height.
void saveWidthHeight(int width, int height);

// The window size to use for a stored size: 0 or less gives the default.
int mainWidthOrDefault(int storedWidth);
int mainHeightOrDefault(int storedHeight);

// General / MainScen: the Scenario chosen in the main window; "A General" when missing.
QString loadMainScen();
void saveMainScen(const QString &scenario);

} // namespace qm
