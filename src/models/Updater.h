#pragma once

#include "platform/updates/UpdateChecker.h"

#include <QObject>
#include <QUrl>

#include <functional>

namespace tarvel {

// The program's side of update checking: the automatic-check setting the settings window
// binds to, the manual check of the app menu and the settings, and what a check found,
// for the update window to show. Main thread only.
class Updater final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)
public:
    enum class State { idle, checking, updateAvailable, upToDate, failed };
    Q_ENUM(State)

    using OpenPage = std::function<void(const QUrl &)>;

    // `openPage` opens a found update's download page in the browser.
    Updater(UpdateChecker &checker, OpenPage openPage, QObject *parent = nullptr);

    [[nodiscard]] bool automaticallyChecks() const { return m_automaticallyChecks; }
    // Notifies only on a change; always brings the checker in line afterwards.
    void setAutomaticallyChecks(bool enabled);
    void syncAutomaticChecks();

    // "Check for Updates…": a check the user asked for.
    void checkForUpdates();

    // When the last check ran, automatic or asked for; none before the first.
    [[nodiscard]] std::optional<QDateTime> lastCheckDate() const {
        return m_checker.lastCheckDate();
    }
    // The host the checks ask, for the settings to name.
    [[nodiscard]] QString feedHost() const;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const UpdateCheckResult &lastResult() const { return m_lastResult; }
    // One line for the update window: "Checking for updates…", "Tarvel 1.2.0 is available.",
    // "Tarvel is up to date." or the error.
    [[nodiscard]] QString statusText() const;
    // Opens the found update's download page; nothing else is ever fetched or run.
    void openDownloadPage();
    // The user closed the update window.
    void dismiss();

Q_SIGNALS:
    void automaticallyChecksChanged(bool enabled);
    void stateChanged(tarvel::Updater::State state);
    // A scheduled check found an update while another program may be in front.
    void activationRequested();

private:
    void setState(State state);
    void onCheckFinished(const UpdateCheckResult &result, bool userInitiated);

    UpdateChecker &m_checker;
    OpenPage m_openPage;
    bool m_automaticallyChecks = true;
    State m_state = State::idle;
    UpdateCheckResult m_lastResult;
};

} // namespace tarvel
