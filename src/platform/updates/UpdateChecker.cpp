/*
 * Fetches the release feed over the network and reports whether it names a newer version. An
 * hourly timer and the user's own request both lead to start(), whose reply handlers end in
 * finish(). m_reply marks a check as under way, and m_userInitiated records whether the user is
 * waiting for its result. The last check date lives in the storage and decides when the next
 * automatic check is due.
 */
#include "platform/updates/UpdateChecker.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace tarvel {
namespace {

UpdateCheckResult failure(const QString &error) {
    UpdateCheckResult result;
    result.kind = UpdateCheckResult::Kind::failed;
    result.error = error;
    return result;
}

} // namespace

UpdateChecker::UpdateChecker(UpdateStorage &storage, QUrl feedUrl, QString currentVersion, Now now,
                             QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_feedUrl(std::move(feedUrl))
    , m_currentVersion(UpdateVersion::parse(currentVersion))
    , m_now(std::move(now))
    , m_network(new QNetworkAccessManager(this)) {
    m_network->setStrictTransportSecurityEnabled(true);
    m_dueTimer.setInterval(dueCheckIntervalMs);
    connect(&m_dueTimer, &QTimer::timeout, this, &UpdateChecker::checkIfDue);
    // Only the timer starts here, so the first automatic look comes an hour later unless
    // checkIfDue() is called sooner.
    if (automaticallyChecks()) m_dueTimer.start();
}

UpdateChecker::~UpdateChecker() {
    // Runs while the members still exist, because aborting makes the reply emit finished and so
    // enters the handler that uses them.
    if (m_reply) m_reply->abort();
}

QUrl UpdateChecker::defaultFeedUrl() {
    return QUrl(QStringLiteral(TARVEL_UPDATE_FEED_URL));
}

QString UpdateChecker::builtVersion() {
    return QStringLiteral(TARVEL_VERSION);
}

bool UpdateChecker::isAllowedFeedUrl(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QStringLiteral("https")) return true;
    // QHostAddress parses numeric addresses only, which is why the name localhost is compared
    // separately.
    const QHostAddress host(url.host());
    return url.scheme() == QStringLiteral("http") &&
           (host.isLoopback() || url.host() == QStringLiteral("localhost"));
}

bool UpdateChecker::automaticallyChecks() const {
    // Off until the user turns it on: no request leaves the machine unasked.
    return m_storage.automaticallyChecks().value_or(false);
}

void UpdateChecker::setAutomaticallyChecks(bool enabled) {
    // Stored first, because checkIfDue() reads the setting back from the storage. Turning checks
    // off stops the timer but lets a running check end.
    m_storage.setAutomaticallyChecks(enabled);
    if (enabled) {
        m_dueTimer.start();
        checkIfDue();
    } else {
        m_dueTimer.stop();
    }
}

void UpdateChecker::checkNow() {
    // checkStarted(true) is emitted only when an automatic check is taken over; asking again
    // during the same check does nothing.
    if (isChecking()) {
        // The check under way becomes the user's: its result is shown.
        if (!std::exchange(m_userInitiated, true)) Q_EMIT checkStarted(true);
        return;
    }
    start(true);
}

void UpdateChecker::checkIfDue() {
    if (!automaticallyChecks() || isChecking()) return;
    const auto last = lastCheckDate();
    const QDateTime now = m_now();
    // A last check in the future (a clock set back) counts as due, not as done.
    if (last && *last <= now && last->secsTo(now) < checkIntervalSecs) return;
    start(false);
}

void UpdateChecker::start(bool userInitiated) {
    m_userInitiated = userInitiated;
    Q_EMIT checkStarted(userInitiated);
    // Tested after checkStarted, so a refused address still gives listeners a matching
    // checkFinished.
    if (!isAllowedFeedUrl(m_feedUrl)) {
        finish(failure(tr("The update feed address is not a secure (https) address.")));
        return;
    }
    QNetworkRequest request(m_feedUrl);
    // Under this policy a redirect is followed only once redirectAllowed is emitted, which leaves
    // the decision to the handler below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Tarvel/%1").arg(builtVersion()));
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;

    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        // Never downgrade: a redirect must stay on https.
        if (target.scheme() == QStringLiteral("https")) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        // Disconnecting comes before abort(), which emits finished and would otherwise report a
        // second result for the same check.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        finish(failure(tr("The update feed redirected to an insecure address.")));
    });
    // Counts the bytes received, not the announced total, so the limit holds even when the server
    // sends no length.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received <= UpdateFeed::maxBytes) return;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        finish(failure(tr("The update feed is too large.")));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            finish(failure(
                tr("The update server could not be reached: %1").arg(reply->errorString())));
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Answers that Qt does not treat as errors, such as 204, are turned away here.
        if (status != 200) {
            finish(failure(tr("The update server answered with status %1.").arg(status)));
            return;
        }
        // Reading one byte past the limit keeps a larger body distinguishable from one of exactly
        // maxBytes.
        const auto feed = UpdateFeed::parse(reply->read(UpdateFeed::maxBytes + 1));
        if (!feed) {
            finish(failure(feed.error()));
            return;
        }
        // Saved only once a feed has parsed, so after a failure the hourly timer tries again. A
        // user's check moves the date too and so postpones the next automatic one.
        m_storage.setLastCheckDate(m_now());
        UpdateCheckResult result;
        // An equal or older feed version means up to date. If our own version did not parse there
        // is nothing to compare, and the feed's version is reported as found.
        if (m_currentVersion && !(*m_currentVersion < feed->version)) {
            result.kind = UpdateCheckResult::Kind::upToDate;
            result.version = feed->version.text();
        } else {
            result.kind = UpdateCheckResult::Kind::found;
            result.version = feed->version.text();
            result.notes = feed->notes;
            result.page = feed->page;
        }
        finish(result);
    });
}

void UpdateChecker::finish(UpdateCheckResult result) {
    // Both the reply and the flag are reset before listeners run, so one of them can start a new
    // check from its slot without this call overwriting its state.
    m_reply = nullptr;
    Q_EMIT checkFinished(result, std::exchange(m_userInitiated, false));
}

} // namespace tarvel
