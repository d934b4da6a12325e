/*
 * Tests the items list properties dialog as the main window's commands open it. The fixture loads
 * a window with its commands and keeps its lists tree, its items list and the path of the selected
 * list. openedDialog runs a command by name and looks up the dialog as a window child by object
 * name, counting it only while visible. The tests cover what the dialog shows, the filtered name
 * box, renaming on OK, a refused name, Cancel and the root node.
 */
#include "FindChild.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/items/ItemsList.h"
#include "core/items/ItemsListProperties.h"
#include "core/items/ItemsListsTree.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/items/ItemsListPropertiesDialog.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;
using test::child;

namespace {

// The scripted prompt and dialogs are declared before the window, so they exist while it loads and
// outlive it.
class ItemsListPropertiesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.load();
        commands = installMainCommands(&window);
        window.show();
        tree = itemsPaneOf(&window)->listsTree();
        list = itemsPaneOf(&window)->itemsList();
        // The key of the tree's selected node is a list file path, as the first test checks.
        firstPath = tree->selectedKey();
    }

    // The dialog the command opened (visible), or nullptr.
    ItemsListPropertiesDialog *openedDialog(const char *command)
    {
        commands->run(QString::fromLatin1(command));
        auto *dialog = window.findChild<ItemsListPropertiesDialog *>("g_frmDirProperties");
        // A hidden dialog counts as none. This lets the root-node case compare the result with
        // nullptr.
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
    MainWindow window;
    MainCommands *commands = nullptr;
    ItemsListsTree *tree = nullptr;
    ItemsList *list = nullptr;
    QString firstPath;
};

// "Items List Properties" shows the selected list; a name typed key by key takes digits and
// '-' only; OK renames the file, the tree node, the list title, and the list saves to the new
// file.
TEST_F(ItemsListPropertiesDialogTest, PropertiesShowTheListAndOkRenamesIt)
{
    ASSERT_TRUE(firstPath.endsWith("/New Items List 1.flst")) << firstPath.toStdString();
    QPointer<ItemsListPropertiesDialog> dialog = openedDialog("Items List Properties");
    ASSERT_TRUE(dialog);
    // Unlike the item properties dialog, this one is not modal.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Items List Properties");
    EXPECT_EQ(child<QLabel>(dialog.data(), "lblTitle")->text(), "Properties");
    EXPECT_EQ(child<QTabWidget>(dialog.data(), "TabStrip1")->tabText(0), "Information");
    auto *name = child<QLineEdit>(dialog.data(), "txtFolderName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "New Items List 1");
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(child<QPlainTextEdit>(dialog.data(), "txtPath")->toPlainText(), firstPath);
    EXPECT_TRUE(child<QPlainTextEdit>(dialog.data(), "txtPath")->isReadOnly());
    EXPECT_TRUE(child<QLabel>(dialog.data(), "lblContain"));
    EXPECT_TRUE(child<QLabel>(dialog.data(), "lblOpenDestinationDestinationFolder"));

    name->clear();
    // Letters and the space are refused key by key, so "list 20-24x" becomes "20-24".
    QTest::keyClicks(name, "list 20-24x");
    EXPECT_EQ(name->text(), "20-24");
    QTest::mouseClick(child<QPushButton>(dialog.data(), "cmdOk"), Qt::LeftButton);
    // The dialog is deleted later, so deferred deletes are run before the QPointer is checked.
    test::flushDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(prompt.texts.isEmpty());

    const QString newPath = QFileInfo(firstPath).path() + "/20-24.flst";
    EXPECT_FALSE(QFileInfo::exists(firstPath));
    EXPECT_TRUE(QFileInfo::exists(newPath));
    EXPECT_EQ(tree->selectedKey(), newPath);
    EXPECT_EQ(tree->selectedText(), "20-24");
    EXPECT_EQ(child<QLabel>(window, "lblListName")->text(), "20-24");
    EXPECT_EQ(list->listPath(), newPath);
    // Saving again after the rename writes to the new path and does not bring back the old file.
    EXPECT_TRUE(list->saveGridToFile());
    EXPECT_FALSE(QFileInfo::exists(firstPath));
}

// A refused name keeps the dialog open on the name with nothing renamed; Cancel changes nothing.
// "Rename Items List" opens the same dialog.
TEST_F(ItemsListPropertiesDialogTest, RefusedNameKeepsTheDialogOpenAndCancelChangesNothing)
{
    QPointer<ItemsListPropertiesDialog> dialog = openedDialog("Rename Items List");
    ASSERT_TRUE(dialog);
    auto *name = child<QLineEdit>(dialog.data(), "txtFolderName");
    // setText skips the key filter. OK refuses the name with the illegal-name prompt, keeps the
    // dialog open, and trims the box to "a|b", while the old file stays.
    name->setText("  a|b "); // pasted: not filtered
    QTest::mouseClick(child<QPushButton>(dialog.data(), "cmdOk"), Qt::LeftButton);
    EXPECT_EQ(prompt.texts, QStringList{illegalListNameText()});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(name->text(), "a|b");
    EXPECT_TRUE(QFileInfo::exists(firstPath));

    QTest::mouseClick(child<QPushButton>(dialog.data(), "cmdCancel"), Qt::LeftButton);
    test::flushDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(QFileInfo::exists(firstPath));
    EXPECT_EQ(tree->selectedKey(), firstPath);
    EXPECT_EQ(list->listPath(), firstPath);

    // The root has no properties.
    tree->nodeClick(tree->root().key);
    EXPECT_EQ(openedDialog("Items List Properties"), nullptr);
    EXPECT_EQ(openedDialog("Rename Items List"), nullptr);
}

} // namespace
