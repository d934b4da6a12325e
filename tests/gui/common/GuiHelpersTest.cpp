/*
 * Exercises small GUI helpers, each test building its own widgets and calling the helper or
 * sending it events directly. The helpers are the key filter that lets only number keys into a
 * line edit and the destination history combo. They also cover conversions between OLE colour
 * numbers and QColor, and the building of Qt file dialog filters and open results. The rest are
 * window helpers for gradients, icons, combo height, staying on top and twips. Only the path
 * history test touches a file, which it writes first.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/common/Dialogs.h"
#include "core/common/PathHistory.h"
#include "core/common/TextFile.h"
#include "gui/common/NumbersOnlyKeyFilter.h"
#include "gui/common/OleColor.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/common/QtDialogs.h"
#include "gui/common/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qm;

TEST(NumbersOnlyKeyFilter, LetsDigitsMinusAndBackspaceThrough)
{
    QLineEdit edit;
    // The filter is parented to the edit, so it is deleted with it.
    edit.installEventFilter(new NumbersOnlyKeyFilter(&edit));
    edit.show();
    const struct {
        Qt::Key key;
        const char *text;
        bool typed;
    } rows[] = {{Qt::Key_1, "1", true},  {Qt::Key_0, "0", true},       {Qt::Key_Minus, "-", true},
                {Qt::Key_9, "9", true},  {Qt::Key_Period, ".", false}, {Qt::Key_Comma, ",", false},
                {Qt::Key_A, "a", false}, {Qt::Key_Space, " ", false},  {Qt::Key_Minus, "-", true}};
    QString expected;
    // expected grows only for rows marked typed, so after every key the text must equal exactly
    // the keys let through so far.
    for (const auto &r : rows) {
        QKeyEvent press(QEvent::KeyPress, r.key, Qt::NoModifier, QString::fromLatin1(r.text));
        QApplication::sendEvent(&edit, &press);
        if (r.typed)
            expected += QString::fromLatin1(r.text);
        EXPECT_EQ(edit.text(), expected) << r.text;
    }
    EXPECT_EQ(edit.text(), "10-9-"); // a minus anywhere, any number of times

    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
    QApplication::sendEvent(&edit, &backspace);
    EXPECT_EQ(edit.text(), "10-9");
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&edit, &left);
    // After the backspace the cursor sits at the end, position 4, and Left moving it to 3 shows
    // that keys carrying no text pass the filter.
    EXPECT_EQ(edit.cursorPosition(), 3); // keys that type nothing work as usual
}

TEST(NumbersOnlyKeyFilter, SwallowedKeysShowTheHint)
{
    QLineEdit edit;
    edit.installEventFilter(new NumbersOnlyKeyFilter(&edit));
    edit.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, ".");
    QApplication::sendEvent(&edit, &press);
    // A swallowed key shows the hint as a tooltip. It is hidden afterwards so it does not linger
    // into later tests.
    EXPECT_EQ(QToolTip::text(), "Numbers only.");
    QToolTip::hideText();
}

// Enter and Escape in a number box work as in any other box of a dialog: Enter presses the
// default button and Escape cancels; neither is typed into the box nor swallowed by the filter.
TEST(NumbersOnlyKeyFilter, EnterAndEscapeReachTheDialog)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDialog::DialogCode result;
    } rows[] = {{Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
                {Qt::Key_Enter, Qt::KeypadModifier, QDialog::Accepted},
                {Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected}};
    for (const auto &r : rows) {
        QDialog dialog;
        auto *edit = new QLineEdit(&dialog);
        edit->installEventFilter(new NumbersOnlyKeyFilter(edit));
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        // Starting from -1, which is neither Accepted nor Rejected, proves that the key itself set
        // the result checked below.
        dialog.setResult(-1);
        dialog.show();
        edit->setFocus();
        edit->setText(QStringLiteral("12"));
        QTest::keyClick(edit, r.key, r.modifiers);
        EXPECT_EQ(dialog.result(), r.result) << r.key;
        EXPECT_FALSE(dialog.isVisible()) << r.key;
        // The box still holds only the text set before the key, so Enter and Escape were not typed
        // into it.
        EXPECT_EQ(edit->text(), QStringLiteral("12")) << r.key;
    }
}

TEST(PathHistoryCombo, ShowsAnExistingFolderFirst)
{
    const QString root = test::scratchDir();
    const QString kept = root + "/kept/", gone = root + "/gone/";
    ASSERT_TRUE(QDir().mkpath(kept));
    // The file lists the missing folder first and the existing one second, separated by CRLF. The
    // combo puts the existing folder first, while loadPathHistory() keeps the file's order.
    ASSERT_TRUE(writeTextFile(gone + "\r\n" + kept, pathHistoryFile()));
    QComboBox combo;
    combo.setEditable(true);
    loadPathHistory(&combo);
    EXPECT_EQ(combo.currentText(), kept);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), gone); // still offered, after the folders that exist
    EXPECT_EQ(loadPathHistory(), (QStringList{gone, kept}));
}

TEST(OleColor, ConvertsBothWays)
{
    // Red is the low byte and blue the third: 0x00123456 gives red 0x56, green 0x34 and blue 0x12,
    // and converting back gives the same number.
    EXPECT_EQ(oleColorToQColor(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(oleColorToQColor(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(oleColorToQColor(0x00123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(qColorToOleColor(QColor(0x56, 0x34, 0x12)), 0x00123456);
    // System colour 15 (button face) comes from the palette.
    EXPECT_EQ(oleColorToQColor(-2147483633), QApplication::palette().color(QPalette::Button));
    EXPECT_TRUE(profileBackColor().isValid());
}

TEST(QtDialogs, FilterAndOpenResult)
{
    FileDialogSettings s;
    s.filter = {{"AviSynth File (*.avs)", "*.avs"},
                {"Video Files", "*.avi;*.mpg"},
                {"All Files (*.*)", "*.*"}};
    // A label already ending in its patterns is kept as is. "Video Files" gets its semicolon list
    // turned into space-separated patterns in parentheses, and the entries are joined with ";;".
    EXPECT_EQ(qtNameFilter(s), "AviSynth File (*.avs);;Video Files (*.avi *.mpg);;All Files (*.*)");

    const FileDialogResult r = openResultFromPaths({"/clips/a.avi", "/clips/b c.mpg"});
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.count, 2);
    // The folder keeps its trailing slash and the file names are relative to it. An empty list of
    // paths reads as a cancelled dialog.
    EXPECT_EQ(r.folder, "/clips/");
    EXPECT_EQ(r.fileNames, QStringList({"a.avi", "b c.mpg"}));
    EXPECT_TRUE(openResultFromPaths({}).cancelled);
}

TEST(WindowHelpers, GradientIconComboAndOnTop)
{
    QImage image(100, 10, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paintGradient(painter, image.rect(), Qt::white, Qt::black, Qt::Horizontal);
    }
    // White to black along x: near 255 at the left column, near 0 at the right, about half at
    // column 50, and equal in the top and bottom rows.
    EXPECT_GT(qGray(image.pixel(0, 5)), 240);
    EXPECT_LT(qGray(image.pixel(99, 5)), 15);
    EXPECT_NEAR(qGray(image.pixel(50, 5)), 127, 10);
    EXPECT_EQ(image.pixel(50, 0), image.pixel(50, 9));

    QWidget owner;
    QWidget child(&owner, Qt::Window);
    // With this scope the owner window gets the icon too. An unknown icon name below leaves the
    // window with no icon.
    setFormIcon32(&child, "AAA", IconScope::WindowAndTopOwner);
    EXPECT_FALSE(child.windowIcon().isNull());
    EXPECT_FALSE(owner.windowIcon().isNull());
    QWidget plain;
    setFormIcon32(&plain, "no-such-icon");
    EXPECT_TRUE(plain.windowIcon().isNull());

    QComboBox combo;
    setComboHeight(&combo, 50);
    EXPECT_EQ(combo.maxVisibleItems(), 50);

    QWidget window;
    window.setGeometry(40, 50, 300, 200);
    window.show();
    // Changing window flags in Qt hides a shown window, so the window must still be visible
    // afterwards with the same size.
    setOnTop(&window, true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(300, 200));
    setOnTop(&window, false);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // 14205 twips give 947 pixels, which is 14205 divided by 15.
    EXPECT_EQ(twipsToPixels(14205), 947);
}
