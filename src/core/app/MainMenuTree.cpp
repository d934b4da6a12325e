/*
 * Describes the main window's menus and toolbars as plain data that the window builds its widgets
 * from. mainMenuTree fills one flat list through TreeBuilder, where each entry records the key of
 * the group it was added under. menuChildren can then recover any menu by filtering on that key.
 * Entries for optional tools are added only when the edition profile switches their feature on,
 * and several separators come and go with the entries they divide. The toolbar functions return
 * fixed button lists; the top and tools toolbars are shaped by the profile.
 */
#include "core/app/MainMenuTree.h"

#include "core/common/EditionProfile.h"

namespace qm {

namespace {

// The caption that marks a separator entry, the same "-" that MenuEntry::isSeparator tests.
const QString kSeparator = QStringLiteral("-");

// Appends entries in call order. entry() and separator() attach to whichever group was opened
// last, so group() must come first, or entries get an empty parent.
class TreeBuilder {
public:
    // A top-level group.
    void group(const char *key, const char *caption, bool visible)
    {
        // The key becomes the parent of every following entry until the next group. The group
        // itself keeps an empty parent and no icon, which makes it top-level.
        m_parent = QString::fromLatin1(key);
        m_tree.append({m_parent, QString::fromLatin1(caption), QString(), QString(), visible});
    }
    void entry(const char *key, const char *caption, const char *icon = "", bool visible = true)
    {
        m_tree.append({QString::fromLatin1(key), QString::fromLatin1(caption),
                       QString::fromLatin1(icon), m_parent, visible});
    }
    // An entry whose key is its caption.
    void named(const char *caption, const char *icon) { entry(caption, caption, icon); }
    // Separators default to an empty key, so several may share it.
    void separator(const char *key = "", bool visible = true)
    {
        m_tree.append({QString::fromLatin1(key), kSeparator, QString(), m_parent, visible});
    }
    // Moves the list out, leaving the builder empty.
    QList<MenuEntry> take() { return std::move(m_tree); }

private:
    QList<MenuEntry> m_tree;
    QString m_parent;
};

QString blanks(int count) { return QString(count, QLatin1Char(' ')); }

} // namespace

QList<MenuEntry> mainMenuTree(const EditionProfile &p)
{
    TreeBuilder t;
    // Named flags for each group's visibility: shown groups make the menu bar, hidden ones are
    // popups.
    constexpr bool kShown = true;
    constexpr bool kHidden = false;

    t.group("mnuFileTop", "&File", kShown);
    t.entry("AddFile", "&Add", "document-open");
    t.entry("Remove", "&Remove", "list-remove");
    // The Edit menu below uses the same key for its separator; separator keys need not be unique.
    t.separator("mnuFile(4)");
    t.entry("Exit", "&Exit", "application-exit");

    t.group("mnuEditTop", "&Edit", kShown);
    t.entry("mnuConvert", "&Convert", "media-playback-start");
    t.separator("mnuFile(4)");
    t.entry("Edit", "&Info", "dialog-information");
    t.entry("Range", "&Range", "x-office-calendar");

    t.group("mnuTools", "Tools", kShown);
    // Each tool from here on appears only when its feature switch is on.
    if (featureOn(p.featureConverter)) {
        t.named("Converter", "video-x-generic");
        t.separator();
    }
    if (featureOn(p.featureJoiner))
        t.named("Joiner", "edit-paste");
    if (featureOn(p.featureSplitter))
        t.named("Splitter", "edit-cut");
    // One separator follows the Joiner and Splitter pair when at least one of them is built.
    if (featureOn(p.featureJoiner) || featureOn(p.featureSplitter))
        t.separator();
    if (featureOn(p.featureCamera))
        t.named("Camera Capture", "camera-video");
    if (featureOn(p.featureRecorder))
        t.named("Audio Recorder", "audio-input-microphone");
    // Here key and caption differ: the key is "Audio Burner", the menu text "Audio CD Burner".
    if (featureOn(p.featureCdBurner))
        t.entry("Audio Burner", "Audio CD Burner", "media-optical");
    if (featureOn(p.featureYouTube)) {
        t.separator();
        t.named("Add from YouTube!", "internet-web-browser");
    }
    if (featureOn(p.featureVideoEffects)) {
        t.separator();
        t.named("Video Effects (AVS Creator)", "applications-multimedia");
    }
    // This separator is added whether or not Notes is built.
    t.separator();
    if (featureOn(p.featureNotes))
        t.named("Notes", "text-x-generic");

    t.group("mnuOptionsTop", "&Options", kShown);
    t.entry("General", "&General", "preferences-system");
    t.separator();
    t.entry("Events", "&Events", "preferences-desktop-multimedia");
    t.entry("Destination", "&Destination", "folder");
    t.separator();
    t.entry("View", "&View", "preferences-desktop");

    t.group("mnuHelpTop", "&Help", kShown);
    // The caption's trailing blanks are in the literal, unlike AddFile and Exit, which are padded
    // after building.
    t.entry("HelpTopic", "Help Topics     ", "help-browser");
    t.named("Support", "internet-web-browser");
    t.separator();
    t.entry("About", "&About", "help-about");

    // The item menu: the Edit button and the Edit menu's "Info".
    t.group("mnuItemEdit", "&Right", kHidden);
    t.named("Information", "dialog-information");
    t.separator();
    t.named("Range To Convert", "x-office-calendar");
    t.named("IDv Tags", "text-x-generic");
    if (featureOn(p.featureVideoEffects)) {
        // The effects separator and entry are built with the feature but added hidden.
        t.separator("Edit Effects Line", kHidden);
        t.entry("Edit Effects", "Edit Effects", "accessories-text-editor", kHidden);
    }

    // Several popup groups share the caption "&Right" and are told apart only by key.
    t.group("mnuRemoveAll", "&Right", kHidden);
    t.named("Remove All", "edit-clear");

    // The Add menu.
    t.group("mnuAddMenu", "&Right", kHidden);
    t.entry("AddFromLocal", "Add from Local...", "document-open");
    t.separator();
    if (featureOn(p.featureCamera))
        t.entry("AddFromCamera", "Add from Camera", "camera-video");
    if (featureOn(p.featureRecorder))
        t.entry("AddFromMic", "Add from Microphone", "audio-input-microphone");
    if (featureOn(p.featureYouTube))
        t.entry("AddFromYoutTube", "Add from YouTube!", "internet-web-browser");
    if (featureOn(p.featureVideoEffects)) {
        t.separator("AddWithEffectsLine");
        t.entry("AddWithEffects", "Add with Effects", "applications-multimedia");
    }

    t.group("mnuRightClick", "&Right", kHidden);
    t.entry("RCAdd", "Add", "list-add");
    t.separator();
    t.entry("RCInformation", "Information", "dialog-information");
    t.separator();
    t.entry("RCRange to convert", "Range to convert", "x-office-calendar");
    if (featureOn(p.featureVideoEffects)) {
        t.separator("RCEdit Effects Line", kHidden);
        t.entry("RCEdit Effects", "Edit Effects", "accessories-text-editor", kHidden);
    }

    // The Items Lists commands.
    t.group("mnuProjects", "mnuProjects", kHidden);
    t.named("New Items List", "folder-new");
    t.named("Rename Items List", "accessories-text-editor");
    t.named("Remove Items List", "edit-delete");
    t.separator("st4");
    t.named("Items List Properties", "document-properties");
    t.named("Open Destination Folder", "folder-open");

    // The list menu: the grid's right-click.
    t.group("mnuFilesList", "mnuFilesList", kHidden);
    t.named("Play", "media-playback-start");
    t.separator();
    t.entry("MarkUnmark All", "Mark/Unmark All", "edit-select-all");
    t.separator("st1");
    t.named("Move Up", "go-up");
    t.named("Move Down", "go-down");
    t.separator();
    t.named("Move To First", "go-top");
    t.named("Move To Last", "go-bottom");
    t.separator();
    t.entry("Rename Item", "Edit", "accessories-text-editor");

    // Padding is applied by key after building: "&Add" becomes "&Add" plus seven spaces, eleven
    // characters in all.
    QList<MenuEntry> tree = t.take();
    for (MenuEntry &e : tree) {
        if (e.key == QLatin1String("AddFile") || e.key == QLatin1String("Exit"))
            e.caption += blanks(7);
    }
    return tree;
}

// A linear filter that keeps tree order. Groups have a null parent, which compares equal to "", so
// an empty parentKey returns the groups.
QList<MenuEntry> menuChildren(const QList<MenuEntry> &tree, const QString &parentKey)
{
    QList<MenuEntry> children;
    for (const MenuEntry &e : tree) {
        if (e.parent == parentKey)
            children.append(e);
    }
    return children;
}

QString topToolbarCaption(const QString &caption, int toolbarStyle)
{
    // Example: "Add" gives "   Add" for style 1 and "   Add   " for any other style.
    QString text = blanks(3) + caption;
    if (toolbarStyle != 1)
        text += blanks(3);
    return text;
}

int topToolbarIconSize(int toolbarStyle) { return toolbarStyle == 1 ? 22 : 28; }

namespace {
// Only the key "|" is set; caption, tooltip and icon stay empty, with no menu arrow.
ToolbarButton separatorButton() { return {QStringLiteral("|"), {}, {}, {}, false}; }

// A button without a caption, for the image-only toolbars.
ToolbarButton iconButton(const char *key, const char *toolTip, const char *icon)
{
    return {QString::fromLatin1(key), QString(), QString::fromLatin1(toolTip),
            QString::fromLatin1(icon), false};
}
} // namespace

QList<ToolbarButton> topToolbarButtons(const EditionProfile &profile)
{
    // The caption is made from the key, so the key text is also the visible label, padded for the
    // profile's style.
    const auto button = [&profile](const char *key, const char *toolTip, const char *icon,
                                   bool dropDown) {
        return ToolbarButton{QString::fromLatin1(key),
                             topToolbarCaption(QString::fromLatin1(key), profile.toolbarStyle),
                             QString::fromLatin1(toolTip), QString::fromLatin1(icon), dropDown};
    };
    // Five buttons carry a menu arrow: Add, Edit, Remove, Tools and Help; Notes and Options do
    // not.
    return {button("Add", "Add Files", "list-add", true),
            button("Edit", "Edit", "document-properties", true),
            button("Remove", "Remove", "list-remove", true),
            separatorButton(),
            button("Tools", "Additional Tools", "applications-multimedia", true),
            separatorButton(),
            button("Notes", "General Notes", "text-x-generic", false),
            separatorButton(),
            button("Options", "Options", "emblem-system", false),
            separatorButton(),
            button("Help", "Help", "help-browser", true)};
}

// Each key is also the key of an entry in the mnuProjects group of the menu tree.
QList<ToolbarButton> listsTreeToolbarButtons()
{
    return {iconButton("New Items List", "New Items List", "folder-new"),
            iconButton("Rename Items List", "Rename Items List", "accessories-text-editor"),
            iconButton("Remove Items List", "Remove Items List", "edit-delete"), separatorButton(),
            iconButton("Items List Properties", "Items List Properties", "document-properties")};
}

// Each key is also the key of an entry in the menu tree (mnuAddMenu or mnuFilesList).
QList<ToolbarButton> listToolbarButtons()
{
    return {iconButton("AddFromLocal", "Add File(s)", "document-open"),
            separatorButton(),
            iconButton("MarkUnmark All", "Mark/Unmark All", "edit-select-all"),
            separatorButton(),
            iconButton("Move Up", "Move Item Up", "go-up"),
            iconButton("Move Down", "Move Item Down", "go-down"),
            separatorButton(),
            iconButton("Move To First", "Move Item To First", "go-top"),
            iconButton("Move To Last", "Move Item To Last", "go-bottom"),
            separatorButton(),
            iconButton("Rename Item", "Edit Item", "accessories-text-editor"),
            separatorButton(),
            iconButton("Play", "Play Item", "media-playback-start")};
}

QList<ToolbarButton> toolsToolbarButtons(const EditionProfile &p)
{
    QList<ToolbarButton> buttons;
    const auto add = [&buttons](bool built, const char *key, const char *caption,
                                const char *toolTip, const char *icon) {
        // A switched-off tool is skipped entirely, its separator included.
        if (!built)
            return;
        buttons.append({QString::fromLatin1(key), QString::fromLatin1(caption),
                        QString::fromLatin1(toolTip), QString::fromLatin1(icon), false});
        // Every built button is followed by a separator, so a non-empty list ends with one and an
        // edition without these tools gets an empty list.
        buttons.append(separatorButton());
    };
    add(featureOn(p.featureConverter), "Converter", "Video Convert", "Video Converter",
        "video-x-generic");
    add(featureOn(p.featureJoiner), "Joiner", "Video Joiner", "Video Joiner", "edit-paste");
    add(featureOn(p.featureSplitter), "Splitter", "Video Splitter", "Video Splitter", "edit-cut");
    add(featureOn(p.featureVideoEffects), "Video Effects (AVS Creator)", "Video Effects",
        "Video Effects", "applications-multimedia");
    add(featureOn(p.featureCamera), "Camera Capture", "Camera Capture", "Camera Capture",
        "camera-video");
    add(featureOn(p.featureRecorder), "Audio Recorder", "Audio Recorder", "Audio Recorder",
        "audio-input-microphone");
    return buttons;
}

} // namespace qm
