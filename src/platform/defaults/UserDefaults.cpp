#include "platform/defaults/UserDefaults.h"

namespace tarvel {

std::optional<bool> UserDefaults::boolValue(const QString &) const {
    return {};
}
std::optional<qint64> UserDefaults::integerValue(const QString &) const {
    return {};
}
std::optional<double> UserDefaults::doubleValue(const QString &) const {
    return {};
}
std::optional<QString> UserDefaults::stringValue(const QString &) const {
    return {};
}
std::optional<QByteArray> UserDefaults::dataValue(const QString &) const {
    return {};
}
std::optional<QStringList> UserDefaults::stringListValue(const QString &) const {
    return {};
}
bool UserDefaults::boolReading(const QString &) const {
    return false;
}
qint64 UserDefaults::integerReading(const QString &) const {
    return 0;
}
double UserDefaults::doubleReading(const QString &) const {
    return 0;
}
void UserDefaults::setValue(const QString &key, const Value &value) {
    write({{key, value}});
}
void UserDefaults::remove(const QString &key) {
    write({{key, std::nullopt}});
}

} // namespace tarvel
