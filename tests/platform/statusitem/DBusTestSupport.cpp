/*
 * Keeps the Qt event loop turning while a test waits, so that a D-Bus caller and the object
 * answering it can share one thread.
 */
#include "DBusTestSupport.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QThread>

namespace tarvel::test {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QDBusMessage callAndWait(QDBusConnection &connection, const QDBusMessage &call) {
    QDBusPendingCall pending = connection.asyncCall(call, 5000);
    // Waits longer than the call's own 5000 ms limit, so that an unanswered call has finished with
    // an error reply before reply() is read.
    waitUntil([&] { return pending.isFinished(); }, 6000);
    return pending.reply();
}

qsizetype SignalRecorder::count(const QString &member) const {
    return std::count_if(messages.cbegin(), messages.cend(),
                         [&](const QDBusMessage &m) { return m.member() == member; });
}

} // namespace tarvel::test
