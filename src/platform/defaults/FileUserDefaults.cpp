#include "platform/defaults/FileUserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cmath>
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

std::optional<UserDefaults::Value> decode(const QJsonValue &entry) {
    const QJsonObject object = entry.toObject();
    if (object.size() != 1) return std::nullopt;
    const QString tag = object.begin().key();
    const QJsonValue json = object.begin().value();
    if (tag == kBool && json.isBool()) return json.toBool();
    if (tag == kInteger) {
        // toInteger gives its fallback for a fraction or a number beyond 64 bits.
        const qint64 integer = json.toInteger(0);
        if (integer == json.toInteger(1)) return integer;
        return std::nullopt;
    }
    if (tag == kDouble) {
        if (const std::optional<double> d = decodeDouble(json)) return *d;
        return std::nullopt;
    }
    if (tag == kString && json.isString()) return json.toString();
    if (tag == kData && json.isString()) {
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

// A name next to the file that nothing uses yet, so a moved-aside file is never replaced.
QString freeAsideName(const QString &filePath) {
    const QString base =
        filePath + QStringLiteral(".broken-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + u'-' + QString::number(n);
    return candidate;
}

} // namespace

FileUserDefaults::FileUserDefaults()
    : FileUserDefaults(standardFilePath()) {}

FileUserDefaults::FileUserDefaults(QString filePath)
    : m_filePath(std::move(filePath)) {
    load();
}

FileUserDefaults::~FileUserDefaults() = default;

QString FileUserDefaults::standardFilePath() {
    return configHome() + QStringLiteral("/tarvel/defaults.json");
}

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

void FileUserDefaults::write(const QList<Change> &changes) {
    if (changes.isEmpty()) return;
    for (const Change &change : changes) {
        if (change.value)
            m_entries.insert(change.key, encode(*change.value));
        else
            m_entries.remove(change.key);
    }
    if (!m_writable) {
        qCWarning(lcDefaults) << "Not writing" << m_filePath
                              << "because the broken file there could not be moved aside";
        return;
    }
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcDefaults) << "Cannot create" << info.absolutePath();
        return;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDefaults) << "Cannot write" << m_filePath << file.errorString();
        return;
    }
    file.write(QJsonDocument(m_entries).toJson(QJsonDocument::Indented));
    if (!file.commit()) qCWarning(lcDefaults) << "Cannot write" << m_filePath << file.errorString();
}

void FileUserDefaults::load() {
    QFile file(m_filePath);
    if (!file.exists()) return;
    QString problem;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
            if (error.error == QJsonParseError::NoError && document.isObject()) {
                m_entries = document.object();
                return;
            }
            problem = error.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                              : error.errorString();
        } else {
            problem = file.errorString();
        }
        file.close();
    } else {
        problem = file.errorString();
    }

    const QString aside = freeAsideName(m_filePath);
    if (QFile::rename(m_filePath, aside)) {
        m_movedAsidePath = aside;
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
