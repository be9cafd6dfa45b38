#include "platform/defaults/FileUserDefaults.h"

#include "platform/files/AtomicFile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLockFile>
#include <QLoggingCategory>

#include <cmath>
#include <expected>
#include <limits>

namespace tarvel {

namespace {

Q_LOGGING_CATEGORY(lcDefaults, "tarvel.defaults")

// The type tags of the file format; each entry is an object with exactly one of them.
const QString kBool = QStringLiteral("bool");
const QString kInteger = QStringLiteral("integer");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kData = QStringLiteral("data");
const QString kStringList = QStringLiteral("stringList");

// JSON has no form for these; a text keeps them distinct from every finite number.
const QString kNaN = QStringLiteral("nan");
const QString kInfinity = QStringLiteral("inf");
const QString kMinusInfinity = QStringLiteral("-inf");

QJsonValue encodeDouble(double d) {
    if (std::isnan(d)) return kNaN;
    if (std::isinf(d)) return d > 0 ? kInfinity : kMinusInfinity;
    return d;
}

std::optional<double> decodeDouble(const QJsonValue &json) {
    if (json.isDouble()) return json.toDouble();
    const QString text = json.toString();
    if (text == kNaN) return std::numeric_limits<double>::quiet_NaN();
    if (text == kInfinity) return std::numeric_limits<double>::infinity();
    if (text == kMinusInfinity) return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// Wraps a value in an object whose single key names its type, which JSON alone would lose: 2.0 and
// 2 are both just numbers there. `decode` must know each tag written here.
QJsonObject encode(const UserDefaults::Value &value) {
    return std::visit(
        [](const auto &v) -> QJsonObject {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return {{kBool, v}};
            else if constexpr (std::is_same_v<T, qint64>)
                return {{kInteger, v}};
            else if constexpr (std::is_same_v<T, double>)
                return {{kDouble, encodeDouble(v)}};
            else if constexpr (std::is_same_v<T, QString>)
                return {{kString, v}};
            else if constexpr (std::is_same_v<T, QByteArray>)
                return {{kData, QString::fromLatin1(v.toBase64())}};
            else
                return {{kStringList, QJsonArray::fromStringList(v)}};
        },
        value);
}

// Checks the content against the tag. An entry with no tag, several or an unknown one, or with
// content of another type, gives nothing, so a badly edited entry reads as unset.
std::optional<UserDefaults::Value> decode(const QJsonValue &entry) {
    const QJsonObject object = entry.toObject();
    if (object.size() != 1) return std::nullopt;
    const QString tag = object.begin().key();
    const QJsonValue json = object.begin().value();
    if (tag == kBool && json.isBool()) return json.toBool();
    if (tag == kInteger) {
        // toInteger gives its fallback for a fraction or a number beyond 64 bits.
        const qint64 integer = json.toInteger(0);
        // A whole number in range gives the same result for both fallbacks; 2.5 gives 0 and then
        // 1, which shows that the fallback was used.
        if (integer == json.toInteger(1)) return integer;
        return std::nullopt;
    }
    if (tag == kDouble) {
        if (const std::optional<double> d = decodeDouble(json)) return *d;
        return std::nullopt;
    }
    if (tag == kString && json.isString()) return json.toString();
    if (tag == kData && json.isString()) {
        // The default decoding skips invalid characters and would return altered bytes; aborting
        // turns such a text into no value.
        const auto result = QByteArray::fromBase64Encoding(json.toString().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        if (result) return *result;
        return std::nullopt;
    }
    if (tag == kStringList && json.isArray()) {
        QStringList list;
        for (const QJsonValue &item : json.toArray()) {
            if (!item.isString()) return std::nullopt;
            list.append(item.toString());
        }
        return list;
    }
    return std::nullopt;
}

QString configHome() {
    // XDG base directories must be absolute; a relative one is ignored.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// How long a write waits for another process to finish its own.
constexpr int kLockWaitMs = 2000;

// A name next to the file that nothing uses yet, so a moved-aside file is never replaced.
// Stamped in local time: the user matches it against the clock when the reset happened.
QString freeAsideName(const QString &filePath) {
    const QString base = filePath + QStringLiteral(".broken-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + u'-' + QString::number(n);
    return candidate;
}

// The entries of a defaults file, or why it cannot be read as one.
std::expected<QJsonObject, QString> readEntries(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(file.errorString());
    const QByteArray bytes = file.readAll();
    // `readAll` returns what it got before a failure, so only the error state tells a cut-off read
    // from a short file.
    if (file.error() != QFileDevice::NoError) return std::unexpected(file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return std::unexpected(error.errorString());
    if (!document.isObject()) return std::unexpected(QStringLiteral("not a JSON object"));
    return document.object();
}

} // namespace

FileUserDefaults::FileUserDefaults()
    : FileUserDefaults(standardFilePath()) {}

FileUserDefaults::FileUserDefaults(QString filePath)
    : m_filePath(std::move(filePath)) {
    load();
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(0);
    // The timer is the context object of both connections, so they end with it and the lambdas do
    // not run on a destroyed instance.
    QObject::connect(&m_syncTimer, &QTimer::timeout, &m_syncTimer, [this] { (void)sync(); });
    // An instance kept for the life of the process is never destroyed.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &m_syncTimer,
                         [this] { (void)sync(); });
}

FileUserDefaults::~FileUserDefaults() {
    (void)sync();
}

QString FileUserDefaults::standardFilePath() {
    return configHome() + QStringLiteral("/tarvel/defaults.json");
}

// An entry that does not decode reads as unset but stays in `m_entries`, so a later write carries
// it back into the file.
std::optional<UserDefaults::Value> FileUserDefaults::value(const QString &key) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) return std::nullopt;
    return decode(*it);
}

QStringList FileUserDefaults::keys() const {
    QStringList result;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        if (decode(*it)) result.append(it.key());
    return result;
}

// Reads see the change on return. The disk follows when the event loop next runs the zero timer,
// or at once on a thread without an event dispatcher, where the timer could not fire.
void FileUserDefaults::write(const QList<Change> &changes) {
    if (changes.isEmpty()) return;
    for (const Change &change : changes) {
        if (change.value) {
            const QJsonObject encoded = encode(*change.value);
            m_entries.insert(change.key, encoded);
            m_pending.insert(change.key, encoded);
        } else {
            m_entries.remove(change.key);
            // An empty optional marks a removal. Without it, `sync` would bring the key back when
            // it rereads the file.
            m_pending.insert(change.key, std::nullopt);
        }
    }
    // A slider or a seeding sets several values in a row; they reach the disk together.
    if (QAbstractEventDispatcher::instance() == nullptr)
        (void)sync();
    else if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

bool FileUserDefaults::sync() {
    m_syncTimer.stop();
    // With nothing pending the file is not looked at, so another process's changes show up only
    // with this instance's next write.
    if (m_pending.isEmpty()) return true;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder)) return fail(QStringLiteral("cannot create %1").arg(folder));
    // Two instances of Tarvel writing at once would each miss the other's change.
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    // May block the calling thread for up to two seconds. The lock is released when `lock` goes
    // out of scope, on the failure paths as well.
    if (!lock.tryLock(kLockWaitMs))
        return fail(lock.error() == QLockFile::LockFailedError
                        ? QStringLiteral("another process holds %1").arg(lock.fileName())
                        : QStringLiteral("cannot create %1").arg(lock.fileName()));
    // Compared under the lock, since before it another process could still write the file after
    // the check.
    if (FileStamp::of(m_filePath) != m_stamp) reload();
    if (!m_writable)
        return fail(QStringLiteral("the unreadable file there could not be moved aside"));
    // Pending changes win key by key: if another process wrote A and B while B is pending here,
    // the file ends up with its A and this instance's B.
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        if (it.value())
            m_entries.insert(it.key(), *it.value());
        else
            m_entries.remove(it.key());
    }
    const auto written =
        AtomicFile::write(m_filePath, QJsonDocument(m_entries).toJson(QJsonDocument::Indented));
    if (!written) return fail(written.error());
    // Records this instance's own write, so that the next sync does not take it for a change by
    // another process.
    m_stamp = FileStamp::of(m_filePath);
    m_pending.clear();
    m_lastError.clear();
    return true;
}

bool FileUserDefaults::fail(const QString &reason) {
    m_lastError = reason;
    qCWarning(lcDefaults, "Cannot write %s: %s; the changes stay in memory",
              qUtf8Printable(m_filePath), qUtf8Printable(reason));
    return false;
}

void FileUserDefaults::load() {
    // Taken before reading: a change made while reading is then seen at the next write.
    m_stamp = FileStamp::of(m_filePath);
    if (!QFileInfo::exists(m_filePath)) return;
    auto entries = readEntries(m_filePath);
    if (entries) {
        m_entries = std::move(*entries);
        return;
    }
    moveAside(entries.error());
}

// Called from `sync` under the lock. The pending changes are laid on top afterwards, so replacing
// `m_entries` as a whole loses none of them.
void FileUserDefaults::reload() {
    m_stamp = FileStamp::of(m_filePath);
    // A file removed meanwhile leaves only this instance's changes.
    if (!QFileInfo::exists(m_filePath)) {
        m_entries = {};
        return;
    }
    auto entries = readEntries(m_filePath);
    if (entries)
        m_entries = std::move(*entries);
    else
        moveAside(entries.error()); // what this instance holds stays the base
}

// A successful move leaves the path free, so writing can go on. A failed one clears `m_writable`,
// which nothing here sets again: each later sync with pending changes fails, and the unreadable
// file is not overwritten.
void FileUserDefaults::moveAside(const QString &problem) {
    const QString aside = freeAsideName(m_filePath);
    if (QFile::rename(m_filePath, aside)) {
        m_movedAsidePath = aside;
        m_stamp.reset();
        qCWarning(lcDefaults, "%s is unreadable (%s); moved it to %s and started from the defaults",
                  qUtf8Printable(m_filePath), qUtf8Printable(problem), qUtf8Printable(aside));
    } else {
        m_writable = false;
        qCWarning(lcDefaults,
                  "%s is unreadable (%s) and cannot be moved aside; changes stay in memory",
                  qUtf8Printable(m_filePath), qUtf8Printable(problem));
    }
}

} // namespace tarvel
