#pragma once

#include <QObject>

namespace qm {

// An event filter for number text boxes: typed digits, '-' (anywhere, any number of times) and
// Backspace go through; any other typed character is swallowed and the hint "Numbers only."
// pops up at the box. Keys that type nothing (arrows, Delete, Tab, shortcuts such as paste) are
// left alone; pasted text is not checked. Enter and Escape always pass on to the dialog, which
// presses its default button or cancels, as from any other box.
//
//     edit->installEventFilter(new NumbersOnlyKeyFilter(edit));
class NumbersOnlyKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit NumbersOnlyKeyFilter(QObject *parent = nullptr);

    // The hint text.
    static QString hintText();

    // True when a typed text passes the filter.
    static bool accepts(const QString &typed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace qm
