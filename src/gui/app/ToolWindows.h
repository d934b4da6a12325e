#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace qm {

class MainWindow;

// The windows the main window's commands open that other parts of the program provide. Until a
// window is registered, the commands that open it stay disabled.
enum class ToolWindow {
    ItemProperties,      // modal; pages "" (first), "Range", "IDv Tags"; or as a cell double-click
    ItemsListProperties, // the selected Items List
    Notes,               // modeless
    CameraCapture,       // modeless, owned by the main window
    AudioRecorder,       // modeless, owned by the main window
    VideoEffects,        // modeless, owned; `file` names a script to load ("" for none)
    Joiner,              // modal, over the main list
    Splitter,            // modal, over the main list
    CdBurner,            // modeless, over the main list
};

// What a command asks of the window it opens.
struct ToolWindowRequest {
    ToolWindowRequest(MainWindow *mainWindow = nullptr) : main(mainWindow) {}

    MainWindow *main = nullptr;
    QString page;     // item properties: the page to open on
    int row = -1;     // item properties: the grid row
    int column = -1;  // item properties: the grid column (as a double-click on that cell)
    QString file;     // Video Effects: the script to load
    QString listName; // Items List properties: the list's name
    QString listPath; // Items List properties: the list's file
};

// Loads and shows the window for a request (modal or not, as the window wants).
using ToolWindowOpener = std::function<void(const ToolWindowRequest &)>;

// The registry of tool windows, one for the program. Registering replaces an earlier opener;
// an empty opener removes it.
class ToolWindows : public QObject {
    Q_OBJECT
public:
    static ToolWindows &instance();

    void setOpener(ToolWindow window, ToolWindowOpener opener);
    bool isRegistered(ToolWindow window) const;
    // False when the window is not registered.
    bool open(ToolWindow window, const ToolWindowRequest &request) const;

signals:
    void registrationChanged(qm::ToolWindow window);

private:
    ToolWindows() = default;
    ToolWindowOpener m_openers[int(ToolWindow::CdBurner) + 1];
};

// Short forms of ToolWindows::instance().setOpener(...).
void registerToolWindow(ToolWindow window, ToolWindowOpener opener);
void unregisterToolWindow(ToolWindow window);

} // namespace qm
