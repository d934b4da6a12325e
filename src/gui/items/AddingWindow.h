#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {

// `frmStat`, the adding window: "Adding...", a status label, a progress bar and Cancel. Cancel
// and closing the window both ask the running add to stop before its next file.
class AddingWindow : public QDialog {
    Q_OBJECT
public:
    explicit AddingWindow(QWidget *owner = nullptr);

    void setStatus(const QString &text);
    void setRange(int minimum, int maximum);
    void setValue(int value);
    bool cancelRequested() const { return m_cancel; }

signals:
    void cancelClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void requestCancel();

    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_cancelButton;
    bool m_cancel = false;
};

} // namespace qm
