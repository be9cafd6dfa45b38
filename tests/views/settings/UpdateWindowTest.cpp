/*
 * Runs the update window with a real checker and updater against an HTTP server on the local
 * machine. A manual check sends the request, the reply changes the updater's state, and the window
 * turns that state into text and buttons. Pages to open are collected in a list instead of
 * reaching a browser. Client and server share the test's thread, so both make progress only while
 * QTest::qWaitFor() runs the event loop.
 */
#include "views/settings/UpdateWindow.h"

#include "QtTestPrinters.h"
#include "models/Updater.h"
#include "platform/updates/UpdateChecker.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Keeps nothing: automatic checks read as off, there is no last check date, and writes are
// dropped, so no state passes from one test to the next.
class MemoryUpdateStorage final : public UpdateStorage {
public:
    [[nodiscard]] std::optional<bool> automaticallyChecks() const override { return false; }
    void setAutomaticallyChecks(bool) override {}
    [[nodiscard]] std::optional<QDateTime> lastCheckDate() const override { return {}; }
    void setLastCheckDate(const QDateTime &) override {}
};

// Answers every request with the given feed.
class FeedServer final : public QObject {
public:
    explicit FeedServer(QByteArray body)
        : m_body(std::move(body)) {
        // No port is named, so the system picks a free one. url() reads it back and is therefore
        // only meaningful after this call.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The reply does not depend on the request, so the bytes are read and thrown away.
                // The socket is the context of the connection, which ends when the socket is
                // deleted.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                        "\r\nConnection: close\r\n\r\n" + m_body);
                    // Closes only after the bytes written above have gone out, so the reply is not
                    // cut short.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(m_server.serverPort()));
    }

private:
    QByteArray m_body;
    QTcpServer m_server;
};

// The member order carries the wiring: the checker is built with the storage, the updater with the
// checker, and the window with the updater. Members are destroyed in reverse, so each goes before
// what it was given. Reordering them would hand out references to objects not yet built.
struct Harness {
    explicit Harness(const QUrl &feed)
        : checker(storage, feed, QStringLiteral("1.0.0"))
        , updater(checker, [this](const QUrl &url) { opened.append(url); })
        , window(updater) {}

    MemoryUpdateStorage storage;
    UpdateChecker checker;
    QList<QUrl> opened;
    Updater updater;
    UpdateWindow window;
};

// Idle counts as unfinished as well, so a wait that begins before the check has started does not
// end at once.
bool finished(const Updater &updater) {
    return updater.state() != Updater::State::idle && updater.state() != Updater::State::checking;
}

TEST(UpdateWindowTest, ManualCheckShowsTheFoundUpdateAndOpensOnlyItsPage) {
    // The notes carry a tag and an ampersand on purpose, to go with the plain text check on the
    // labels below.
    FeedServer server(R"({"version":"9.0","notes":"<b>Faster</b> & safer",)"
                      R"("url":"https://tarvel.example/get"})");
    Harness h(server.url());
    h.window.checkForUpdates();
    EXPECT_TRUE(h.window.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(h.updater); }, 10'000));

    EXPECT_EQ(h.window.statusText(), QStringLiteral("Tarvel 9.0 is available."));
    EXPECT_TRUE(h.window.offersDownload());
    const auto labels = h.window.findChildren<QLabel *>();
    // Text from the feed must appear as written: with automatic detection a label could treat the
    // <b> in the notes as markup.
    for (const QLabel *label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    const auto buttons = h.window.findChildren<QPushButton *>();
    const auto download = std::find_if(buttons.begin(), buttons.end(), [](QPushButton *b) {
        return b->text() == QStringLiteral("Open Download Page");
    });
    // Stops the test before the iterator is dereferenced if no button has that text.
    ASSERT_NE(download, buttons.end());
    (*download)->click();
    // Comparing whole lists also proves that the click opened one page and that the check itself
    // opened none.
    EXPECT_EQ(h.opened, QList<QUrl>{QUrl(QStringLiteral("https://tarvel.example/get"))});
    EXPECT_FALSE(h.window.isVisible());
}

TEST(UpdateWindowTest, FailedCheckShowsTheErrorWithoutADownload) {
    QTcpServer closed;
    // Listening first and then closing yields a port number that was free a moment ago, so the
    // connection is refused instead of reaching another service.
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close(); // nothing listens there now
    Harness h(QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(port)));
    h.window.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(h.updater); }, 10'000));
    EXPECT_EQ(h.updater.state(), Updater::State::failed);
    EXPECT_FALSE(h.window.statusText().isEmpty());
    EXPECT_FALSE(h.window.offersDownload());

    h.window.close();
    // Closing the window also clears the failure, taking the updater from failed back to idle.
    EXPECT_EQ(h.updater.state(), Updater::State::idle);
}

} // namespace
} // namespace tarvel
