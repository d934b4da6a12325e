/*
 * Exercises the effect editor dialog, which shows one page per effect described by effectPages()
 * and turns the fields of a page into a single effect line. The first test compares every page's
 * widgets against that table. The second loads an existing line and writes it back on OK. The
 * third types into fields with scripted message and colour dialogs in place, checking input
 * filtering, colour picking and refusal of an empty subtitle. Widgets are found by object name
 * throughout, so the names checked here are ones the dialog must keep.
 */
#include "FindChild.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"

#include "core/effects/EffectEditor.h"
#include "gui/common/NumbersOnlyKeyFilter.h"
#include "gui/effects/EffectEditorDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;

namespace {

bool hasLabel(const QWidget *page, const QString &text)
{
    // Captions of check boxes and radio buttons live in the button text, not in a QLabel, so both
    // kinds are searched; the first exact match wins.
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (label->text() == text)
            return true;
    }
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->text() == text)
            return true;
    }
    return false;
}

} // namespace

TEST(EffectEditorDialogTest, EveryPageHasItsHeadingDescriptionFieldsAndDefaults)
{
    EffectEditorDialog dialog{EffectEditor()};
    EXPECT_EQ(dialog.objectName(), "gavs_frmFilters");
    EXPECT_EQ(dialog.windowTitle(), "Effects");
    EXPECT_EQ(test::child<QLabel>(dialog, "lblTitle")->text(), "General");
    auto *pages = test::child<QListWidget>(dialog, "lstPages");
    ASSERT_TRUE(pages);
    // The page list exists but stays hidden, and its items must follow effectPages() order.
    EXPECT_FALSE(pages->isVisibleTo(&dialog));
    ASSERT_EQ(pages->count(), 11);
    for (const EffectPage &page : effectPages()) {
        SCOPED_TRACE(page.key.toStdString());
        // The row index is the element's offset from the first page, which relies on effectPages()
        // handing out the same storage on each call.
        EXPECT_EQ(pages->item(int(&page - &effectPages().first()))->text(), page.key);
        const QWidget *widget = dialog.findChild<QWidget *>("pic" + page.key);
        ASSERT_TRUE(widget);
        EXPECT_TRUE(hasLabel(widget, page.heading));
        EXPECT_TRUE(hasLabel(widget, page.description));
        for (const EffectField &field : page.fields) {
            SCOPED_TRACE(field.name.toStdString());
            EXPECT_TRUE(hasLabel(widget, field.label));
            QWidget *control = widget->findChild<QWidget *>(field.name);
            ASSERT_TRUE(control);
            if (auto *edit = qobject_cast<QLineEdit *>(control)) {
                EXPECT_EQ(edit->text(), field.defaultValue);
                // Colour fields are read-only because their value comes from a picker; only number
                // fields carry a NumbersOnlyKeyFilter child.
                EXPECT_EQ(edit->isReadOnly(), field.kind == EffectFieldKind::Color);
                const bool filtered = !edit->findChildren<NumbersOnlyKeyFilter *>().isEmpty();
                EXPECT_EQ(filtered, field.kind == EffectFieldKind::Number);
            } else {
                auto *button = qobject_cast<QAbstractButton *>(control);
                ASSERT_TRUE(button);
                // A button field is checked exactly when its default is "1", and is a radio button
                // only for Option fields.
                EXPECT_EQ(button->isChecked(), field.defaultValue == "1");
                EXPECT_EQ(qobject_cast<QRadioButton *>(button) != nullptr,
                          field.kind == EffectFieldKind::Option);
            }
        }
    }
    auto *browse = test::child<QToolButton>(dialog, "cmdBrowseWav");
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->text(), "...");
    EXPECT_EQ(browse->toolTip(), "Select WAV file destination.");
    EXPECT_EQ(test::child<QPushButton>(dialog, "cmdOK")->text(), "OK");
    EXPECT_EQ(test::child<QPushButton>(dialog, "cmdCancel")->text(), "Cancel");
}

TEST(EffectEditorDialogTest, AReadBackLineFillsItsPageAndOkWritesItAgain)
{
    EffectEditor editor;
    editor.setEditing(true);
    // The editor is in edit mode with a FlipVertical line, so the dialog opens on the Flip page
    // with the vertical option selected.
    editor.setFunction("FlipVertical (videoclip)");
    EffectEditorDialog dialog(editor);
    EXPECT_EQ(test::child<QLabel>(dialog, "lblTitle")->text(), "Flip");
    EXPECT_EQ(test::child<QStackedWidget>(dialog, "picPages")->currentWidget()->objectName(),
              "picFlip");
    EXPECT_TRUE(test::child<QRadioButton>(dialog, "ptnFlipVertical")->isChecked());
    QSignalSpy made(&dialog, &EffectEditorDialog::lineMade);
    test::child<QPushButton>(dialog, "cmdOK")->click();
    ASSERT_EQ(made.size(), 1);
    // OK emits lineMade once, rebuilds the same text with the Flip icon and accepts the dialog.
    EXPECT_EQ(dialog.line(), (EffectLine{IconFlip, "FlipVertical (videoclip)"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(EffectEditorDialogTest, FieldsRefuseWhatTheyMustAndColoursComeFromTheDialog)
{
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
    EffectEditorDialog dialog(EffectEditor{});
    dialog.showPage("SubTitle");
    // Showing the dialog lets key, mouse and focus events reach its fields.
    dialog.show();

    // Numbers only: a decimal point cannot be typed.
    auto *fps = test::child<QLineEdit>(dialog, "txtFadeFps");
    // Typing appends to the default text: the digit is kept and the point dropped, so a default of
    // 24.0 becomes 24.03.
    QTest::keyClicks(fps, "3.");
    EXPECT_EQ(fps->text(), "24.03");

    // A colour box: Cancel changes nothing, OK writes the number and paints the box.
    auto *color = test::child<QLineEdit>(dialog, "txtSubTitleColor");
    // Each click takes the next scripted colour result: -1 leaves the box empty, and the second is
    // written as a decimal number and used as the box's base colour.
    dialogs.colors = {-1, 0x0000FF};
    QTest::mouseClick(color, Qt::LeftButton);
    EXPECT_EQ(color->text(), "");
    QTest::mouseClick(color, Qt::LeftButton);
    EXPECT_EQ(color->text(), "16711680");
    EXPECT_EQ(color->palette().color(QPalette::Base), QColor(255, 0, 0));

    // An empty subtitle text is refused; the editor stays open on the text.
    auto *text = test::child<QLineEdit>(dialog, "txtSubTitleText");
    text->clear();
    QSignalSpy made(&dialog, &EffectEditorDialog::lineMade);
    test::child<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_EQ(prompt.texts, QStringList({"SubTitle text must be specified."}));
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    // Either the text field has focus or no widget has focus at all, as happens when the window is
    // not active.
    EXPECT_TRUE(text->hasFocus() || QApplication::focusWidget() == nullptr);

    QTest::keyClicks(text, "Hi");
    test::child<QLineEdit>(dialog, "txtSubTitleSize")->setText("24");
    test::child<QPushButton>(dialog, "cmdOK")->click();
    ASSERT_EQ(made.size(), 1);
    // The accepted line quotes the text and carries the size and the colour picked earlier; the
    // dialog hides after OK.
    EXPECT_EQ(dialog.line().text, "Subtitle (videoclip, \"Hi\", size=24, text_color=16711680)");
    EXPECT_FALSE(dialog.isVisible());
}
