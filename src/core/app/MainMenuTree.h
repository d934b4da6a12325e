#pragma once

#include <QList>
#include <QString>

namespace qm {

struct EditionProfile;

// One entry of the main window's menu tree. A top-level group has no parent; the visible groups
// make the menu bar, the hidden ones are popup menus. A caption of "-" is a separator
// (separators may share a key or have none; every other key is unique). `icon` is a
// freedesktop icon name, "" for none.
struct MenuEntry {
    QString key;
    QString caption;
    QString icon;
    QString parent;
    bool visible = true;

    bool isSeparator() const { return caption == QLatin1String("-"); }
};

// The menu tree in order, with the entries the profile's feature switches build.
QList<MenuEntry> mainMenuTree(const EditionProfile &profile);

// The entries whose parent is `parentKey`, in order ("" gives the top-level groups).
QList<MenuEntry> menuChildren(const QList<MenuEntry> &tree, const QString &parentKey);

// One toolbar button. A key of "|" is a separator. `dropDown`: a button with a menu arrow.
struct ToolbarButton {
    QString key;
    QString caption;
    QString toolTip;
    QString icon;
    bool dropDown = false;

    bool isSeparator() const { return key == QLatin1String("|"); }
};

// The top toolbar `tlbrTop`, captions already laid out for the profile's toolbar style.
QList<ToolbarButton> topToolbarButtons(const EditionProfile &profile);
// A top toolbar caption ("   Add") for a toolbar style: three more blanks unless the style is 1.
QString topToolbarCaption(const QString &caption, int toolbarStyle);
// The top toolbar's image size in pixels: 22 for style 1, else 28.
int topToolbarIconSize(int toolbarStyle);

// The Items Lists toolbar `tlbrProjects`, the list toolbar `tlbrList` (16-pixel images, no
// captions) and the tools toolbar `cControlToolBar` (the buttons the profile builds, each
// followed by a separator).
QList<ToolbarButton> listsTreeToolbarButtons();
QList<ToolbarButton> listToolbarButtons();
QList<ToolbarButton> toolsToolbarButtons(const EditionProfile &profile);

} // namespace qm
