#pragma once

#include "core/items/ItemProperties.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;

namespace qm {

class ItemPropertiesEditor;
class ItemsList;

// The item properties dialog "frmItemProperties": the media information of one item of a list,
// its range to convert and its tag texts, with stepping to the previous and next item. A view
// over ItemPropertiesEditor, which holds the item, the Apply state and the writing.
//
// Pages of `tabItemProperties`: "Information" [TabInfo], "Range" [TabRange], "IDv Tags"
// [TabIDvTags]. Buttons [cmdOK], [cmdApply], [cmdCancel], [cmdBack] "<<", [cmdNext] ">>".
class ItemPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // Shows `row` (0-based) of the list, selecting it in the list.
    ItemPropertiesDialog(ItemsList *list, int row, QWidget *parent = nullptr);
    ~ItemPropertiesDialog() override;

    // "" (or any other text) the first page, "Range" or "IDv Tags" that page.
    void openPage(const QString &page);

    ItemPropertiesEditor *editor() const { return m_editor; }
    // What the "Range" page and the tag boxes hold now.
    RangeEntry rangeEntry() const;
    ItemTags tags() const;

signals:
    // The file name link was clicked: play this file in the external player.
    void externalPlayRequested(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildInformationPage();
    QWidget *buildRangePage();
    QWidget *buildTagsPage();
    void showItem();
    void enableRangeControls();
    void holdPicker(QTimeEdit *picker);
    void changed();
    void stepBy(int delta);

    ItemsList *m_list;
    ItemPropertiesEditor *m_editor;
    bool m_loading = false;

    QTabWidget *m_tabs;
    QLabel *m_fileName, *m_totalTime, *m_videoCodec, *m_videoResolution, *m_videoFps, *m_bitrate,
        *m_audioCodec, *m_audioSample, *m_audioBitrate, *m_audioChannels;
    QRadioButton *m_allFile, *m_byTime, *m_bySize;
    QLabel *m_startLabel, *m_untilLabel, *m_sizeLabel;
    QTimeEdit *m_startAfter, *m_until;
    QToolButton *m_goToStart, *m_goToEnd;
    QLineEdit *m_sizeLimit;
    QComboBox *m_sizePresets;
    QLineEdit *m_title, *m_author, *m_comment;
    QPushButton *m_ok, *m_apply, *m_cancel, *m_back, *m_next;
};

} // namespace qm
