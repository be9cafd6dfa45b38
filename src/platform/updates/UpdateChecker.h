#pragma once

#include "platform/updates/UpdateFeed.h"
#include "platform/updates/UpdateStorage.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace tarvel {

struct UpdateCheckResult {
    enum class Kind { found, upToDate, failed };
    Kind kind = Kind::failed;
    QString version; // found: the new version
    QString notes;   // found: plain text
    QUrl page;       // found: the download page, https
    QString error;   // failed: what went wrong, for the user
};

// Reads the release feed and compares its version with ours; it never downloads or runs
// anything: a found update only names its download page. Automatic checks run once a
// day, and only while the user allows them.
class UpdateChecker final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 checkIntervalSecs = 24 * 60 * 60;
    static constexpr int dueCheckIntervalMs = 60 * 60 * 1000; // look whether a check is due
    static constexpr int transferTimeoutMs = 30'000;

    using Now = std::function<QDateTime()>;

    UpdateChecker(UpdateStorage &storage, QUrl feedUrl, QString currentVersion,
                  Now now = &QDateTime::currentDateTimeUtc, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // The feed address and the version this program was built with.
    [[nodiscard]] static QUrl defaultFeedUrl();
    [[nodiscard]] static QString builtVersion();
    // HTTPS, or plain HTTP to this machine's loopback (for tests).
    [[nodiscard]] static bool isAllowedFeedUrl(const QUrl &url);

    [[nodiscard]] bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool enabled);
    [[nodiscard]] const QUrl &feedUrl() const { return m_feedUrl; }
    [[nodiscard]] std::optional<QDateTime> lastCheckDate() const {
        return m_storage.lastCheckDate();
    }
    [[nodiscard]] bool isChecking() const { return m_reply != nullptr; }

    // A check the user asked for; joins one under way.
    void checkNow();
    // Starts an automatic check when allowed and a day has passed since the last one.
    void checkIfDue();

Q_SIGNALS:
    void checkStarted(bool userInitiated);
    void checkFinished(const tarvel::UpdateCheckResult &result, bool userInitiated);

private:
    void start(bool userInitiated);
    void finish(UpdateCheckResult result);

    UpdateStorage &m_storage;
    QUrl m_feedUrl;
    std::optional<UpdateVersion> m_currentVersion;
    Now m_now;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_dueTimer;
    bool m_userInitiated = false;
};

} // namespace tarvel
