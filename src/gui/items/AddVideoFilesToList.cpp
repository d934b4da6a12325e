/*
 * Runs adds of files one at a time. The outermost call raises a global flag and adds through an
 * ItemsAdder while an AddingWindow shows progress. Any call made while that add runs is queued as
 * a PendingAdd and drained by the outermost call before the flag drops. Each add links the
 * window's Cancel and its destruction to the adder's cancel, refreshes the main Items List only
 * when its model was the target, and saves that list afterwards.
 */
#include "gui/items/AddVideoFilesToList.h"

#include "core/items/ItemsAdder.h"
#include "core/items/ItemsList.h"
#include "core/settings/AppOptions.h"
#include "gui/items/AddingWindow.h"

#include <QPointer>
#include <QWidget>

namespace qm {

namespace {
// Raised only by the outermost addVideoFilesToList call; calls arriving while it is set are
// queued.
bool g_adding = false;

// An add asked for while another runs: done after it, in order.
struct PendingAdd {
    QStringList candidates;
    // Guarded pointers: a target deleted before its turn reads null and that add is skipped, and a
    // closed owner leaves the window without a parent.
    QPointer<ItemsModel> target;
    QPointer<QWidget> owner;
};
QList<PendingAdd> g_pending;

int addNow(const QStringList &candidates, ItemsModel *target, QWidget *owner)
{
    // Taken before the add, so focus goes back only to an owner that still exists afterwards.
    QPointer<QWidget> ownerGuard(owner);
    // The owner may close while files are probed; the window goes with it then.
    QPointer<AddingWindow> window = new AddingWindow(owner);
    ItemsAdder adder(target);
    const AppOptions &o = appOptions();
    adder.setDefaultTags(o.idvTitle, o.idvAuthor, o.idvComment);
    QObject::connect(window, &AddingWindow::cancelClicked, &adder, &ItemsAdder::cancel);
    // Closing the owner deletes the window, and that stops the add as Cancel does.
    QObject::connect(window, &QObject::destroyed, &adder, &ItemsAdder::cancel);
    QObject::connect(&adder, &ItemsAdder::progressRange, window, &AddingWindow::setRange);
    QObject::connect(&adder, &ItemsAdder::progressValue, window, &AddingWindow::setValue);
    QObject::connect(&adder, &ItemsAdder::statusText, window, &AddingWindow::setStatus);
    window->show();

    QPointer<ItemsModel> targetGuard(target);
    const int added = adder.run(candidates);

    // If the window already went with its owner, data() is null and the delete does nothing.
    delete window.data();
    ItemsList *main = mainItemsList();
    // The first row is selected and the hint and status are updated only when the main list's
    // model was the target; other grids are left as they are.
    if (main && targetGuard && main->model() == target) {
        if (main->rowCount() > 0)
            main->selectRow(0);
        main->updateEmptyPanel();
        main->displayGridInfoStatusBar();
    }
    if (ownerGuard) {
        ownerGuard->activateWindow();
        ownerGuard->setFocus();
    }
    // Saved whether or not the main list was the grid that was filled.
    if (main)
        main->saveGridToFile();
    return added;
}
} // namespace

bool isAddingFiles() { return g_adding; }

int addVideoFilesToList(const QStringList &candidates, ItemsModel *target, QWidget *owner)
{
    if (!target)
        return -1;
    // The queued call returns 0, and its rows are counted in the running call's total.
    if (g_adding) {
        g_pending.append({candidates, target, owner});
        return 0;
    }
    g_adding = true;
    int added = addNow(candidates, target, owner);
    // Adds are taken in arrival order, including any queued while these run; a target that is gone
    // by then is skipped.
    while (!g_pending.isEmpty()) {
        const PendingAdd next = g_pending.takeFirst();
        if (next.target)
            added += addNow(next.candidates, next.target, next.owner);
    }
    g_adding = false;
    return added;
}

} // namespace qm
