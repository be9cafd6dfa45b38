#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>

#include <functional>

namespace tarvel::test {

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// A call made without blocking the event loop, so that objects of this same process
// answer it.
QDBusMessage callAndWait(QDBusConnection &connection, const QDBusMessage &call);

// Collects the D-Bus signals it is connected to.
class SignalRecorder final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QList<QDBusMessage> messages;
    [[nodiscard]] qsizetype count(const QString &member) const;
public Q_SLOTS:
    void record(const QDBusMessage &message) { messages.append(message); }
};

} // namespace tarvel::test
