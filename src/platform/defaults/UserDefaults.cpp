/*
 * Gives typed access to preferences on top of the virtual value() and write() that a concrete
 * store supplies. The exact readings answer only when the held type matches, while the lenient
 * ones convert between booleans, numbers and text and fall back to false or 0. Both kinds fetch
 * through value() on each call, so nothing is cached here. Setting and removing a key both end in
 * a write() of a single change.
 */
#include "platform/defaults/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tarvel {

namespace {

// No conversion takes place: with the integer 3 stored, asking for a double yields nothing, the
// same answer as for an absent key.
template <typename T> std::optional<T> exactly(const std::optional<UserDefaults::Value> &value) {
    if (value)
        if (const T *held = std::get_if<T>(&*value)) return *held;
    return std::nullopt;
}

// The leading number of a text, the way the platform's text-to-number readings take it:
// leading white space and one "+" skipped, trailing characters ignored, 0 when none.
double leadingNumber(const QString &text) {
    std::string latin = text.trimmed().toStdString();
    // std::from_chars accepts a minus sign but rejects a plus, so "+5" would otherwise read as 0.
    if (!latin.empty() && latin.front() == '+') latin.erase(0, 1);
    double number = 0;
    const auto result = std::from_chars(latin.data(), latin.data() + latin.size(), number);
    return result.ec == std::errc() ? number : 0;
}

// A text reads as true when it starts (after white space, a sign and leading zeros) with
// "Y", "T" or a digit 1-9, as the platform's Boolean reading of a text does.
bool textReadsTrue(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) ++i;
    // "-007" reads true because the scan reaches the 7. "0.5" reads false because it stops at the
    // point, although a stored double 0.5 reads true in boolReading().
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i == text.size()) return false;
    const char16_t c = text.at(i).unicode();
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

} // namespace

std::optional<bool> UserDefaults::boolValue(const QString &key) const {
    return exactly<bool>(value(key));
}

std::optional<qint64> UserDefaults::integerValue(const QString &key) const {
    return exactly<qint64>(value(key));
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const {
    return exactly<double>(value(key));
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const {
    return exactly<QString>(value(key));
}

std::optional<QByteArray> UserDefaults::dataValue(const QString &key) const {
    return exactly<QByteArray>(value(key));
}

std::optional<QStringList> UserDefaults::stringListValue(const QString &key) const {
    return exactly<QStringList>(value(key));
}

bool UserDefaults::boolReading(const QString &key) const {
    const std::optional<Value> stored = value(key);
    if (!stored) return false;
    if (const bool *b = std::get_if<bool>(&*stored)) return *b;
    if (const qint64 *i = std::get_if<qint64>(&*stored)) return *i != 0;
    // NaN compares unequal to 0, so without the second test it would read as true.
    if (const double *d = std::get_if<double>(&*stored)) return *d != 0 && !std::isnan(*d);
    if (const QString *s = std::get_if<QString>(&*stored)) return textReadsTrue(*s);
    // Data and string lists read as false, even when they are not empty.
    return false;
}

qint64 UserDefaults::integerReading(const QString &key) const {
    const std::optional<Value> stored = value(key);
    if (!stored) return 0;
    if (const qint64 *i = std::get_if<qint64>(&*stored)) return *i;
    if (const bool *b = std::get_if<bool>(&*stored)) return *b ? 1 : 0;
    double number = 0;
    if (const double *d = std::get_if<double>(&*stored))
        number = *d;
    else if (const QString *s = std::get_if<QString>(&*stored))
        number = leadingNumber(*s);
    // Out-of-range and non-finite numbers have no integer reading.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return 0;
    // The cast drops the fraction: the text "12.9 km" gives 12 and the double -2.7 gives -2. The
    // limit above lies just under 2^63, since casting a double outside the range of qint64 is
    // undefined.
    return static_cast<qint64>(number);
}

double UserDefaults::doubleReading(const QString &key) const {
    const std::optional<Value> stored = value(key);
    if (!stored) return 0;
    if (const double *d = std::get_if<double>(&*stored)) return *d;
    if (const qint64 *i = std::get_if<qint64>(&*stored)) return static_cast<double>(*i);
    if (const bool *b = std::get_if<bool>(&*stored)) return *b ? 1 : 0;
    if (const QString *s = std::get_if<QString>(&*stored)) return leadingNumber(*s);
    return 0;
}

void UserDefaults::setValue(const QString &key, const Value &value) {
    write({Change{key, value}});
}

void UserDefaults::remove(const QString &key) {
    write({Change{key, std::nullopt}});
}

} // namespace tarvel
