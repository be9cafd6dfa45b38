#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tarvel {

// The user's preferences store: typed values under text keys. Every component keeps its
// keys here (preferences, global shortcuts, the update checker, the first-launch flag).
class UserDefaults {
public:
    // The stored types; each survives a round trip as itself (data stays data, a
    // one-element list stays a list, 0.5 stays a double, 3 stays an integer).
    using Value = std::variant<bool, qint64, double, QString, QByteArray, QStringList>;

    // One write: a value to store, or none to remove the key.
    struct Change {
        QString key;
        std::optional<Value> value;
        friend bool operator==(const Change &, const Change &) = default;
    };

    virtual ~UserDefaults() = default;

    [[nodiscard]] virtual std::optional<Value> value(const QString &key) const = 0;
    [[nodiscard]] virtual QStringList keys() const = 0;
    // Applies all changes at once, in order (a later change of the same key wins).
    virtual void write(const QList<Change> &changes) = 0;

    [[nodiscard]] bool contains(const QString &key) const { return value(key).has_value(); }

    // Empty unless the key holds a value of exactly that type.
    [[nodiscard]] std::optional<bool> boolValue(const QString &key) const;
    [[nodiscard]] std::optional<qint64> integerValue(const QString &key) const;
    [[nodiscard]] std::optional<double> doubleValue(const QString &key) const;
    [[nodiscard]] std::optional<QString> stringValue(const QString &key) const;
    [[nodiscard]] std::optional<QByteArray> dataValue(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> stringListValue(const QString &key) const;

    // The lenient readings the preferences' loading rules ask for: a number or a numeric
    // text read as the type, false or 0 when absent or unreadable.
    [[nodiscard]] bool boolReading(const QString &key) const;
    [[nodiscard]] qint64 integerReading(const QString &key) const;
    [[nodiscard]] double doubleReading(const QString &key) const;

    void setValue(const QString &key, const Value &value);
    void setBool(const QString &key, bool value) { setValue(key, Value(value)); }
    void setInteger(const QString &key, qint64 value) { setValue(key, Value(value)); }
    void setDouble(const QString &key, double value) { setValue(key, Value(value)); }
    void setString(const QString &key, const QString &value) { setValue(key, Value(value)); }
    void setData(const QString &key, const QByteArray &value) { setValue(key, Value(value)); }
    void setStringList(const QString &key, const QStringList &value) {
        setValue(key, Value(value));
    }
    void remove(const QString &key);
};

} // namespace tarvel
