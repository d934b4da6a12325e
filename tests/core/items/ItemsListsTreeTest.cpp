/*
 * Tests the tree of Items Lists built from one folder: how new list names are chosen, which keys
 * count as the root, which files are listed, and the remove, rename and properties commands. An
 * ItemsListsTree is given an ItemsList, or nullptr, and opens a list in it when its node is
 * clicked, when a list is made, or after a removal. Questions go through test::ScriptedPrompt,
 * whose recorded texts and queued answers let each test check what was asked. Each test works in
 * its own scratch folder, so the names start from 1 every time.
 */
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/common/TextFile.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListsTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Creates or truncates the file and writes `bytes`. ASSERT_TRUE is usable here only because the
// function returns void.
void touch(const QString &path, const QByteArray &bytes = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The display texts of the root's children, in tree order.
QStringList texts(const ItemsListsTree &tree)
{
    QStringList out;
    for (const auto &n : tree.children())
        out << n.text;
    return out;
}

TEST(ItemsListsTree, NamesAndRootKey)
{
    const QString dir = test::scratchDir() + '/';
    // The lowest free number is taken: with 1 and 2 present the name is 3, and once 2 is removed
    // the gap is reused before 3.
    EXPECT_EQ(ItemsListsTree::newItemsListName(dir), "New Items List 1.flst");
    touch(dir + "New Items List 1.flst");
    touch(dir + "New Items List 2.flst");
    EXPECT_EQ(ItemsListsTree::newItemsListName(dir), "New Items List 3.flst");
    QFile::remove(dir + "New Items List 2.flst");
    EXPECT_EQ(ItemsListsTree::newItemsListName(dir), "New Items List 2.flst");

    // As these keys show, a key is the root when it starts with "##MAIN" in any case; the same
    // text later in the key, or a single '#', does not count.
    for (const char *key : {"##MAINITEMS/x/", "##main", "##Mainly"})
        EXPECT_TRUE(ItemsListsTree::isMainNode(key)) << key;
    for (const char *key : {"/x/##MAIN.flst", "#MAIN", ""})
        EXPECT_FALSE(ItemsListsTree::isMainNode(key)) << key;

    // An empty folder setting means the "Main" folder under the application directory; any other
    // folder only gets its trailing slash.
    EXPECT_EQ(ItemsListsTree::listsFolder(""), test::appDir() + "/Main/");
    EXPECT_EQ(ItemsListsTree::listsFolder("/data/lists"), "/data/lists/");
}

// setTree creates the missing nested folders and an empty first list, and selects it.
TEST(ItemsListsTree, MissingFolderGetsAFirstList)
{
    const QString dir = test::scratchDir() + "/lists/deeper/";
    ItemsList list;
    ItemsListsTree tree(&list);
    tree.setTree(dir);
    ASSERT_EQ(texts(tree), QStringList{"New Items List 1"});
    // The root key is "##MAINITEMS" followed by the folder, the form that isMainNode accepts.
    EXPECT_EQ(tree.root().key, "##MAINITEMS" + dir);
    EXPECT_EQ(tree.root().text, "Items Lists");
    EXPECT_EQ(tree.selectedKey(), dir + "New Items List 1.flst");
    EXPECT_EQ(QFileInfo(dir + "New Items List 1.flst").size(), 0);

    // Clicking a list node loads that file into the ItemsList; the file is empty, so the grid
    // shows its empty panel.
    tree.nodeClick(tree.selectedKey());
    EXPECT_EQ(list.listPath(), dir + "New Items List 1.flst");
    EXPECT_TRUE(list.emptyPanelShown());

    tree.nodeClick(tree.root().key); // the root only clears the grid
    EXPECT_EQ(list.listPath(), QString());
}

// "b.flst" and "old.flst.bak" are both listed, as "b" and "oldflst", while "notes.txt" is not. A
// tree without an ItemsList can still be built.
TEST(ItemsListsTree, ListsAreFilesNamingFlst)
{
    const QString dir = test::scratchDir() + '/';
    touch(dir + "b.flst");
    touch(dir + "old.flst.bak");
    touch(dir + "notes.txt");
    ItemsListsTree tree(nullptr);
    tree.setTree(dir);
    EXPECT_EQ(texts(tree), (QStringList{"b", "oldflst"}));

    // A folder with files but no list gets a new one, opened at once.
    const QString other = test::scratchDir() + '/';
    touch(other + "readme.txt");
    ItemsList list;
    // Here the tree has a list to open, so the new list is loaded at once.
    ItemsListsTree tree2(&list);
    tree2.setTree(other);
    EXPECT_EQ(texts(tree2), QStringList{"New Items List 1"});
    EXPECT_EQ(list.listPath(), other + "New Items List 1.flst");
}

// a.flst holds one item, which makes it the only list that needs a question before it is removed.
TEST(ItemsListsTree, RemoveRenameAndProperties)
{
    test::ScriptedPrompt prompt;
    const QString dir = test::scratchDir() + '/';
    touch(dir + "a.flst", "<ITEM><Source>/x</Source></ITEM>\r\n");
    ItemsList list;
    ItemsListsTree tree(&list);
    tree.setTree(dir);
    QList<QStringList> props;
    QObject::connect(&tree, &ItemsListsTree::propertiesRequested,
                     [&](const QString &name, const QString &path) {
                         props << QStringList{name, path};
                     });

    // With a single list, removal is refused without even asking.
    tree.removeItemsList(); // the last list cannot go
    EXPECT_TRUE(QFile::exists(dir + "a.flst"));
    EXPECT_TRUE(prompt.texts.isEmpty());

    // Each new list is opened when it is made, so the grid ends on the second one.
    tree.newItemsList();
    tree.newItemsList();
    EXPECT_EQ(texts(tree), (QStringList{"a", "New Items List 1", "New Items List 2"}));
    EXPECT_EQ(list.listPath(), dir + "New Items List 2.flst");

    // An empty list goes without a question; the last child opens.
    tree.removeItemsList();
    EXPECT_TRUE(prompt.texts.isEmpty());
    EXPECT_FALSE(QFile::exists(dir + "New Items List 2.flst"));
    EXPECT_EQ(list.listPath(), dir + "New Items List 1.flst");

    // a.flst is selected and holds an item, so removal asks first; the queued No keeps the file
    // and both nodes.
    tree.nodeClick(dir + "a.flst");
    prompt.answers = {PromptAnswer::No};
    tree.removeItemsList();
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_EQ(prompt.texts[0], "This operation will erase the 'a.flst', are you sure?");
    EXPECT_EQ(prompt.buttonsAsked[0], PromptButtons::YesNo);
    EXPECT_TRUE(QFile::exists(dir + "a.flst"));
    EXPECT_EQ(tree.children().size(), 2);

    // renameItemsList renames nothing here: it emits propertiesRequested with the list's name,
    // without extension, and its full path.
    tree.renameItemsList();
    ASSERT_EQ(props.size(), 1);
    EXPECT_EQ(props[0][0], "a");
    EXPECT_EQ(props[0][1], dir + "a.flst");

    // With the root selected, rename, properties and remove all do nothing: no signal is emitted
    // and no node goes.
    tree.nodeClick(tree.root().key);
    tree.renameItemsList();
    tree.itemsListProperties();
    tree.removeItemsList();
    EXPECT_EQ(props.size(), 1);
    EXPECT_EQ(tree.children().size(), 2);
}

} // namespace
