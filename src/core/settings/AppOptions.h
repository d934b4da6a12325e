#pragma once

#include <QString>

namespace qm {

// Main window size in twips used when no size is stored (0 or less).
constexpr int DefaultMainWidth = 14205;
constexpr int DefaultMainHeight = 7935;

// The program-wide options, filled by GetOptions() at start and after the Options dialog's OK;
// every window reads its options from here. Settings value names in the comments
// ("subkey / value"); a missing value gives 0, false or "" unless another default is named.
struct AppOptions {
    bool CloseAddWindowAfterAddingFiles = false; // General / chkCloseAddWindowAfterAddingFiles
    bool DisplaySplash = false;                  // General / chkDisplaySplash
    int VideoPlayerMode = 0;                     // General / VideoPlayerMode: 1 only for "1"
    bool OpenAddMenu = false;                    // General / chkOpenAddMenu
    QString ToPath;                              // General / txtToPath; default AppDir + "/Main/"
    bool DisplayPlayer = false;                  // General / chkDisplayPlayer
    bool DisplayGridLine = false;                // General / chkDisplayGridLine
    bool DisplayGridHotTrack = false;            // General / chkDisplayGridHotTrack
    bool DisplayTitle = false;                   // General / chkDisplayTitle
    qint32 AppColor = 0;  // General / picColor: 0x00BBGGRR, negative for system colours
    qint32 FontColor = 0; // General / picTextColor
    int MainWidth = 0;    // General / l_Width, twips; 0 or less means DefaultMainWidth
    int MainHeight = 0;   // General / l_Height, twips; 0 or less means DefaultMainHeight
    bool OpenDestFolderAtEnd = false; // Events / chkOpenDestFolder
    bool TurnOffComputer = false;     // Events / chkTurnOffComputer
    bool PlaySound = false;           // Events / chkPlaySound
    QString PlayAtEnd;                // Events / txtPlayAtEnd; default AppDir + "/sound/notify.wav"
    bool NoticeApp = false;           // Events / chkNoticeApp
    QString AppNotice;                // Events / txtAppNotice
    QString IDvAuthor;                // IDv Tags / txtIDvAuthor
    QString IDvTitle;                 // IDv Tags / txtIDvTitle
    QString IDvComment;               // IDv Tags / txtIDvComment
};

AppOptions &appOptions();

// Reads every option from the settings store into appOptions(), in the store's order. A value
// that is missing gives its default; a value that does not read as a number where one is
// expected leaves the field as it was. When "txtToPath" is empty (the first start) the Items
// List main directory AppDir + "/Main/" is used, created when missing and stored as
// "txtToPath"; when the path history is empty, FirstDestinationFolder() goes into it.
void GetOptions();

// The first destination offered to a new user: the Videos folder (QStandardPaths'
// MoviesLocation) with a trailing '/', created when missing; "" when there is none.
QString FirstDestinationFolder();

// Stores the main window size (twips) as General / l_Width and l_Height.
void SaveWidthHeight(int lWidth, int lHeight);

// The window size to use for a stored size: 0 or less gives the default.
int MainWidthOrDefault(int storedWidth);
int MainHeightOrDefault(int storedHeight);

// General / MainScen: the Scenario chosen in the main window; "A General" when missing.
QString LoadMainScen();
void SaveMainScen(const QString &scenario);

} // namespace qm
