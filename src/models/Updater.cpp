#include "models/Updater.h"

#include <QTimer>

namespace tarvel {

Updater::Updater(UpdateChecker &checker, OpenPage openPage, QObject *parent)
    : QObject(parent)
    , m_checker(checker)
    , m_openPage(std::move(openPage)) {
    // A scheduled check runs unseen; only one the user asked for shows "Checking…".
    connect(&m_checker, &UpdateChecker::checkStarted, this, [this](bool userInitiated) {
        if (userInitiated) setState(State::checking);
    });
    connect(&m_checker, &UpdateChecker::checkFinished, this, &Updater::onCheckFinished);
    // The checker keeps the setting across launches; read it back once.
    setAutomaticallyChecks(m_checker.automaticallyChecks());
}

void Updater::setAutomaticallyChecks(bool enabled) {
    if (m_automaticallyChecks != enabled) {
        m_automaticallyChecks = enabled;
        Q_EMIT automaticallyChecksChanged(enabled);
    }
    syncAutomaticChecks();
}

void Updater::syncAutomaticChecks() {
    if (m_checker.automaticallyChecks() != m_automaticallyChecks)
        m_checker.setAutomaticallyChecks(m_automaticallyChecks);
}

void Updater::checkForUpdates() {
    m_checker.checkNow();
}

QString Updater::feedHost() const {
    return m_checker.feedUrl().host();
}

QString Updater::statusText() const {
    switch (m_state) {
    case State::idle:
        return {};
    case State::checking:
        return tr("Checking for updates…");
    case State::updateAvailable:
        return tr("Tarvel %1 is available.").arg(m_lastResult.version);
    case State::upToDate:
        return tr("Tarvel is up to date.");
    case State::failed:
        return m_lastResult.error;
    }
    return {};
}

void Updater::openDownloadPage() {
    if (m_state != State::updateAvailable || m_lastResult.page.scheme() != QStringLiteral("https"))
        return;
    if (m_openPage) m_openPage(m_lastResult.page);
    dismiss();
}

void Updater::dismiss() {
    setState(State::idle);
}

void Updater::setState(State state) {
    if (m_state == state) return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void Updater::onCheckFinished(const UpdateCheckResult &result, bool userInitiated) {
    m_lastResult = result;
    if (!userInitiated) {
        // Unasked, only a found update is worth a word; failures and "up to date" stay quiet.
        if (result.kind != UpdateCheckResult::Kind::found) {
            setState(State::idle);
            return;
        }
        // Its own main-thread task, after the check's notice has returned.
        QTimer::singleShot(0, this, &Updater::activationRequested);
    }
    switch (result.kind) {
    case UpdateCheckResult::Kind::found:
        setState(State::updateAvailable);
        break;
    case UpdateCheckResult::Kind::upToDate:
        setState(State::upToDate);
        break;
    case UpdateCheckResult::Kind::failed:
        setState(State::failed);
        break;
    }
}

} // namespace tarvel
