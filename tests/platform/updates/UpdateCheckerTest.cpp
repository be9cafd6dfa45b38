/*
 * Runs an update checker end to end against an HTTP server on the loopback interface, with storage
 * and clock replaced by in-memory versions that the tests control. A typical test registers a raw
 * response, builds a checker through the fixture, starts a check and then pumps the event loop
 * until the finished signal has filled the result list. Server and checker share the test's
 * thread, so no request or answer moves while the loop is not running. The tests at the end call
 * the version parser and the notes filter directly, without a network.
 */
#include "platform/updates/UpdateChecker.h"

#include "core/calendar/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

// A loopback HTTP server answering each path with a canned response.
class FeedServer final : public QObject {
public:
    FeedServer() {
        // No port is given, so the system picks a free one; url() reads it back, which is why
        // addresses can't be written as constants.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in several pieces, so bytes are gathered per socket
                    // until the blank line that ends the headers.
                    m_buffers[socket] += socket->readAll();
                    const QByteArray request = m_buffers.value(socket);
                    if (!request.contains("\r\n\r\n")) return;
                    // The request line "GET /feed HTTP/1.1" split at spaces has the path at index
                    // 1.
                    const QByteArray path = request.split(' ').value(1);
                    // Counted before the lookup, so a request for an unknown path, answered with
                    // 404, counts too.
                    ++requests;
                    socket->write(m_responses.value(path, response(404, "")));
                    // Closes only after the pending bytes are written, so the response isn't cut
                    // short.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void serve(const QByteArray &path, const QByteArray &raw) { m_responses.insert(path, raw); }

    // Extra headers are pasted in as they are, so each must end with its own "\r\n"; without it
    // the Content-Length line would run into the last one.
    static QByteArray response(int status, const QByteArray &body, const QByteArray &headers = {}) {
        return "HTTP/1.1 " + QByteArray::number(status) +
               " X\r\nContent-Type: application/json\r\n" + headers +
               "Content-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    int requests = 0;

private:
    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_responses;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Both fields start empty, meaning no choice was made and no check was recorded. Tests can preset
// them before building a checker or read what it wrote.
class MemoryUpdateStorage final : public UpdateStorage {
public:
    std::optional<bool> automaticallyChecks() const override { return enabled; }
    void setAutomaticallyChecks(bool value) override { enabled = value; }
    std::optional<QDateTime> lastCheckDate() const override { return lastCheck; }
    void setLastCheckDate(const QDateTime &date) override { lastCheck = date; }
    std::optional<bool> enabled;
    std::optional<QDateTime> lastCheck;
};

// In the raw string "\n" is two characters, a JSON escape that becomes a real line break only when
// the feed is parsed.
const QByteArray kFeed120 =
    R"({"version":"1.2.0","notes":"Faster <b>agenda</b>\nFixes","url":"https://tarvel.example/download"})";
const QDateTime kNow(QDate(2024, 3, 4), QTime(9, 0), QTimeZone::utc());

class UpdateCheckerTest : public ::testing::Test {
protected:
    // The signal is connected before the checker is handed out, so a result emitted during
    // checkNow() itself isn't lost. Both lists grow together: index i in one belongs to index i in
    // the other. The default version 1.1.9 is older than the 1.2.0 feed.
    std::unique_ptr<UpdateChecker> checker(const QString &path, const QString &version = "1.1.9") {
        auto made = std::make_unique<UpdateChecker>(m_storage, m_server.url(path), version, now());
        QObject::connect(made.get(), &UpdateChecker::checkFinished,
                         [this](const UpdateCheckResult &result, bool user) {
                             m_results.append(result);
                             m_userInitiated.append(user);
                         });
        return made;
    }

    // The count is the total since the test began, not the number still to come: a second check
    // waits for 2. On timeout it returns false, so a check that never finishes fails the test
    // instead of hanging it.
    bool waitForResults(qsizetype count) {
        QDeadlineTimer deadline(10'000);
        while (m_results.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // processEvents() returns at once when nothing is pending; the short sleep keeps the
            // loop from spinning.
            QThread::msleep(1);
        }
        return m_results.size() >= count;
    }

    // Reads the clock at each call, so advancing m_clock moves time for a checker that already
    // exists.
    UpdateChecker::Now now() {
        return [this] { return m_clock.now(); };
    }

    FeedServer m_server;
    MemoryUpdateStorage m_storage;
    ManualClock m_clock{kNow};
    QList<UpdateCheckResult> m_results;
    QList<bool> m_userInitiated;
};

TEST_F(UpdateCheckerTest, ANewerVersionIsFoundWithPlainNotesAndItsPage) {
    m_server.serve("/feed", FeedServer::response(200, kFeed120));
    auto check = checker("/feed");
    check->checkNow();
    ASSERT_TRUE(waitForResults(1));
    const UpdateCheckResult &result = m_results.at(0);
    ASSERT_EQ(result.kind, UpdateCheckResult::Kind::found) << result.error.toStdString();
    EXPECT_EQ(result.version, QStringLiteral("1.2.0"));
    // The tags stay as literal characters: notes are treated as plain text, not markup.
    EXPECT_EQ(result.notes, QStringLiteral("Faster <b>agenda</b>\nFixes"));
    EXPECT_EQ(result.page, QUrl(QStringLiteral("https://tarvel.example/download")));
    EXPECT_TRUE(m_userInitiated.at(0));
    EXPECT_EQ(check->lastCheckDate(), kNow);
}

// 1.2 equals 1.2.0 because missing parts count as zero, and 1.10.0 is newer because 10 > 2, though
// a text comparison would say otherwise. Both checks run at once, and as both must give the same
// kind, their order of arrival doesn't matter.
TEST_F(UpdateCheckerTest, TheSameOrAnOlderVersionIsUpToDate) {
    m_server.serve("/feed", FeedServer::response(200, kFeed120));
    auto same = checker("/feed", "1.2");
    same->checkNow();
    auto newer = checker("/feed", "1.10.0");
    newer->checkNow();
    ASSERT_TRUE(waitForResults(2));
    EXPECT_EQ(m_results.at(0).kind, UpdateCheckResult::Kind::upToDate);
    EXPECT_EQ(m_results.at(1).kind, UpdateCheckResult::Kind::upToDate);
}

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
struct FailureCase {
    const char *name;
    QByteArray response;
};
// ServerError and TooLarge carry the good feed, so only the status or the size can fail them;
// leading spaces are valid JSON. PageRunsScript needs the delimiter j because its text contains
// )", which would end a plain raw string. The table uses kFeed120 and must stay below it, since
// initialisation follows the order of definition.
const FailureCase kFailureCases[] = {
    {"NotJson", FeedServer::response(200, "<html>hello</html>")},
    {"VersionWithLetters",
     FeedServer::response(200, R"({"version":"1.2.0-beta","url":"https://a.example/"})")},
    {"VersionAsNumber", FeedServer::response(200, R"({"version":1.2,"url":"https://a.example/"})")},
    {"PageOverPlainHttp",
     FeedServer::response(200, R"({"version":"2.0","url":"http://a.example/"})")},
    {"PageRunsScript",
     FeedServer::response(200, R"j({"version":"2.0","url":"javascript:alert(1)"})j")},
    {"NotesNotText",
     FeedServer::response(200, R"({"version":"2.0","notes":[1],"url":"https://a.example/"})")},
    {"ServerError", FeedServer::response(500, kFeed120)},
    {"TooLarge", FeedServer::response(200, QByteArray(UpdateFeed::maxBytes + 10, ' ') + kFeed120)},
};
class UpdateCheckerFailure : public UpdateCheckerTest,
                             public ::testing::WithParamInterface<FailureCase> {};
TEST_P(UpdateCheckerFailure, FailsWithAnErrorAndKeepsTheLastCheckDate) {
    m_server.serve("/feed", GetParam().response);
    auto check = checker("/feed");
    check->checkNow();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(m_results.at(0).kind, UpdateCheckResult::Kind::failed);
    EXPECT_FALSE(m_results.at(0).error.isEmpty());
    // The storage started empty, so a kept date means there is still none.
    EXPECT_FALSE(check->lastCheckDate().has_value());
    EXPECT_FALSE(check->isChecking());
}
INSTANTIATE_TEST_SUITE_P(Cases, UpdateCheckerFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateCheckerTest, ARedirectToPlainHttpIsRefused) {
    // The target would answer with a good feed: only the refusal makes this fail.
    m_server.serve("/good", FeedServer::response(200, kFeed120));
    m_server.serve(
        "/feed",
        FeedServer::response(302, "", "Location: " + m_server.url("/good").toEncoded() + "\r\n"));
    auto check = checker("/feed");
    check->checkNow();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(m_results.at(0).kind, UpdateCheckResult::Kind::failed);
    // The exact text ties the failure to the redirect. The first address is plain HTTP on the
    // loopback too and is accepted, yet a redirect to the same host is refused.
    EXPECT_EQ(m_results.at(0).error,
              QStringLiteral("The update feed redirected to an insecure address."));
    EXPECT_EQ(m_server.requests, 1);
}

TEST_F(UpdateCheckerTest, AServerThatIsDownFails) {
    // Borrows a free port and gives it up again, so that nothing is expected to listen there. The
    // number must be read before close(), after which serverPort() returns 0.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateChecker check(m_storage, QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(port)),
                        "1.0", now());
    // Built without checker(), so only m_results is filled here and m_userInitiated stays empty.
    QObject::connect(&check, &UpdateChecker::checkFinished,
                     [this](const UpdateCheckResult &r, bool) { m_results.append(r); });
    check.checkNow();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(m_results.at(0).kind, UpdateCheckResult::Kind::failed);
}

TEST_F(UpdateCheckerTest, AnInsecureFeedAddressIsNeverAsked) {
    UpdateChecker check(m_storage, QUrl(QStringLiteral("http://updates.example/feed")), "1.0",
                        now());
    QObject::connect(&check, &UpdateChecker::checkFinished,
                     [this](const UpdateCheckResult &r, bool) { m_results.append(r); });
    check.checkNow();
    // No waiting: the refusal is emitted inside checkNow(), before any event runs, so the
    // connection has to be made first.
    ASSERT_EQ(m_results.size(), 1);
    EXPECT_EQ(m_results.at(0).kind, UpdateCheckResult::Kind::failed);
}

TEST_F(UpdateCheckerTest, AutomaticChecksOnlyWhenAllowedAndOncePerDay) {
    m_server.serve("/feed", FeedServer::response(200, kFeed120));
    auto check = checker("/feed");
    // An empty setting counts as off.
    EXPECT_FALSE(check->automaticallyChecks());
    check->checkIfDue();
    EXPECT_FALSE(check->isChecking());
    EXPECT_EQ(m_server.requests, 0);

    check->setAutomaticallyChecks(true); // due at once: never checked before
    EXPECT_EQ(m_storage.enabled, true);
    ASSERT_TRUE(waitForResults(1));
    EXPECT_FALSE(m_userInitiated.at(0));

    // The clock stood still during the first check, so the interval runs from kNow. One second
    // short of it nothing starts; at exactly the full interval the check is due.
    m_clock.advance(UpdateChecker::checkIntervalSecs - 1);
    check->checkIfDue();
    EXPECT_FALSE(check->isChecking());
    m_clock.advance(1);
    check->checkIfDue();
    EXPECT_TRUE(check->isChecking());
    ASSERT_TRUE(waitForResults(2));
    EXPECT_EQ(m_server.requests, 2);
}

TEST_F(UpdateCheckerTest, AManualCheckJoinsOneUnderWay) {
    m_server.serve("/feed", FeedServer::response(200, kFeed120));
    m_storage.enabled = true;
    auto check = checker("/feed");
    QList<bool> started;
    QObject::connect(check.get(), &UpdateChecker::checkStarted,
                     [&](bool user) { started.append(user); });
    check->checkIfDue();
    check->checkNow();
    check->checkNow();
    // The automatic start reports false, the first manual call joins it and reports true, and the
    // second changes nothing and stays silent.
    EXPECT_EQ(started, (QList<bool>{false, true}));
    ASSERT_TRUE(waitForResults(1));
    // Gives a surplus second result the chance to arrive before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_results.size(), 1);
    // The joined check ends as user-initiated although it began automatically.
    EXPECT_TRUE(m_userInitiated.at(0));
    EXPECT_EQ(m_server.requests, 1);
}

struct VersionCase {
    const char *text;
    bool valid;
};
class UpdateVersionParse : public ::testing::TestWithParam<VersionCase> {};
TEST_P(UpdateVersionParse, AcceptsOnlyDottedNumbers) {
    EXPECT_EQ(UpdateVersion::parse(QString::fromLatin1(GetParam().text)).has_value(),
              GetParam().valid);
}
// The limits shown are four parts at most, no empty part, and no ten-digit part; signs, prefixes
// and trailing spaces are refused, not trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateVersionParse,
                         ::testing::Values(VersionCase{"1", true}, VersionCase{"1.2.3", true},
                                           VersionCase{"1.2.3.4", true},
                                           VersionCase{"1.2.3.4.5", false}, VersionCase{"", false},
                                           VersionCase{"1..2", false}, VersionCase{".1", false},
                                           VersionCase{"v1.2", false}, VersionCase{"1.2 ", false},
                                           VersionCase{"１.２", false},
                                           VersionCase{"1234567890", false},
                                           VersionCase{"-1", false}));

TEST(UpdateVersionTest, ComparesNumerically) {
    // Dereferences without a check, so pass only text that parses.
    const auto v = [](const char *t) { return *UpdateVersion::parse(QString::fromLatin1(t)); };
    EXPECT_TRUE(v("1.9") < v("1.10"));
    EXPECT_TRUE(v("1.2") == v("1.2.0"));
    EXPECT_FALSE(v("2.0") < v("1.99.99"));
}

// The direction override U+202E, the bell U+0007 and the isolate U+2066 are dropped, while line
// break and tab survive because notes may use them for layout.
TEST(UpdateFeedTest, NotesLoseControlAndDirectionCharacters) {
    EXPECT_EQ(UpdateFeed::plainNotes(QStringLiteral("a\u202Eb\u0007c\n\td\u2066e")),
              QStringLiteral("abc\n\tde"));
}

} // namespace
} // namespace tarvel
