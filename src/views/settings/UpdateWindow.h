#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tarvel {

class Updater;

// The update check's own window, in place of the update framework's: what a check the
// user asked for is doing or found, and an update found by a scheduled check. It offers
// only to open a found update's download page. Created once and kept.
class UpdateWindow final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWindow(Updater &updater, QWidget *parent = nullptr);

    // "Check for Updates…": starts the check and shows its progress here.
    void checkForUpdates();
    // Brings the window forward with what the updater holds now.
    void present();

    [[nodiscard]] QString statusText() const;
    [[nodiscard]] bool offersDownload() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();

    QPointer<Updater> m_updater;
    QLabel *m_status = nullptr;        // child
    QLabel *m_notes = nullptr;         // child
    QPushButton *m_download = nullptr; // child
    QPushButton *m_close = nullptr;    // child
};

} // namespace tarvel
