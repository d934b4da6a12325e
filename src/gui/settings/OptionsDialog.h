#pragma once

#include "core/settings/AppOptions.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

// The Options dialog "frmOptions": a tree of pages ("General", "Events", "View", "IDv Tags")
// over every option of AppOptions. OK stores everything and emits optionsApplied(); Cancel
// stores nothing (the colours chosen with the swatches are kept under "Display" at once).
//
// Building it reads every option (getOptions()) into appOptions() and into its controls. The
// controls carry the settings value names as objectNames (chkPlaySound, txtToPath, picColor ...);
// the tree is "tvwOptions", the title band "picTitle" with "lblTitle", the buttons "cmdOK" and
// "cmdCancel". The storing itself is saveOptions() (core/settings/SaveOptions.h).
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget *parent = nullptr);
    ~OptionsDialog() override;

    // Selects the page of that name; an unknown name (the "Destination" command asks for
    // "Default Destination") leaves the dialog on "General".
    void openPage(const QString &name);
    QString currentPage() const;

    // The values the controls hold now, as OK would store them.
    AppOptions formValues() const;

signals:
    // After OK stored the options and read them back into AppOptions.
    void optionsApplied(bool listsFolderChanged);
    // A font colour was chosen with the swatch; title texts take it at once.
    void fontColorChanged(const QColor &color);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    QWidget *buildGeneralPage();
    QWidget *buildEventsPage();
    QWidget *buildViewPage();
    QWidget *buildTagsPage();
    QWidget *newPage(const QString &name, const QString &caption);
    QCheckBox *addCheck(const char *name, const QString &text, QWidget *parent);

    void loadControls();
    void showPage(QTreeWidgetItem *node);
    void showColors();
    void showSound(const QString &path);
    void followPlaySound();

    void pickAppColor();
    void pickFontColor();
    void addSound();
    void testSound();
    void testNotice();
    void selectFolder();
    void openFolder();
    void okClicked();

    QTreeWidget *m_tree = nullptr;
    QWidget *m_titleBand = nullptr;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;

    QComboBox *m_toPath = nullptr;
    QLabel *m_openFolderLink = nullptr;
    QCheckBox *m_openAddMenu = nullptr;
    QCheckBox *m_displaySplash = nullptr;
    QCheckBox *m_closeAddWindow = nullptr;
    QRadioButton *m_directShow = nullptr;
    QRadioButton *m_ffmpeg = nullptr;
    QComboBox *m_simultaneous = nullptr; // cboSimultaneousConversions

    QCheckBox *m_playSound = nullptr;
    QLineEdit *m_playAtEnd = nullptr;
    QPushButton *m_addSound = nullptr;
    QPushButton *m_testSound = nullptr;
    QCheckBox *m_noticeApp = nullptr;
    QPlainTextEdit *m_appNotice = nullptr;
    QCheckBox *m_openDestFolder = nullptr;
    QCheckBox *m_turnOffComputer = nullptr;

    QCheckBox *m_displayTitle = nullptr;
    QCheckBox *m_displayPlayer = nullptr;
    QCheckBox *m_displayGridHotTrack = nullptr;
    QCheckBox *m_displayGridLine = nullptr;
    QPushButton *m_appColorSwatch = nullptr;
    QPushButton *m_fontColorSwatch = nullptr;

    QLineEdit *m_idvTitle = nullptr;
    QLineEdit *m_idvAuthor = nullptr;
    QLineEdit *m_idvComment = nullptr;

    qint32 m_appColor = 0;
    qint32 m_fontColor = 0;
    QString m_soundPath; // the full path behind txtPlayAtEnd's shown file name
    bool m_soundTested = false;
};

} // namespace qm
