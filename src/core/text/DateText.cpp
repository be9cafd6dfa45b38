/*
 * Turns moments, intervals and numbers into text through ICU, and compares texts by locale.
 * Templates, short times and fixed patterns share one locked cache of date formatters, while
 * intervals, digits and collators are cached per thread and the relative formatter is built on
 * each call. The date and interval formatters are set to GMT, so a moment must pass through
 * wallClockInstant before it reaches them. When ICU fails, the date functions return an empty
 * string; digits and comparison fall back to Qt.
 */
#include "core/text/DateText.h"

#include "core/entry/IcuText.h"

#include <unicode/coll.h>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numfmt.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>

#include <algorithm>
#include <unordered_map>

#include <memory>
#include <mutex>

namespace tarvel {

namespace {

icu::Locale icuLocale(const QString &name) {
    return icu::Locale(name.toUtf8().constData());
}

// Formatters run in GMT on the moment shifted by the zone's offset from the system's
// tzdata: ICU's built-in zone tables are older (Mexico without daylight saving, Cairo's
// summer time) and do not know Qt's fixed-offset ids ("UTC+01:00"). No pattern of ours
// shows a zone name, which this would turn into GMT.
UDate wallClockInstant(const QDateTime &moment, const QTimeZone &zone) {
    // An invalid zone counts as UTC. The offset is in seconds, hence the factor: noon UTC in a
    // zone at +02:00 becomes 14:00 GMT, which a GMT formatter prints as the local 14:00.
    const qint64 offset = zone.isValid() ? zone.offsetFromUtc(moment) : 0;
    return static_cast<UDate>(moment.toMSecsSinceEpoch() + offset * 1000);
}

// Not a valid skeleton, so it cannot collide with one.
const QString kShortTimeStyle = QStringLiteral("@short");

// Formatters are costly to build and views ask for the same few on every redraw.
class FormatterCache {
public:
    QString format(const QString &localeName, const QString &pattern, bool isSkeleton,
                   const QTimeZone &zone, const QDateTime &moment) {
        // The separator keeps locale and pattern from running together, and the last digit keeps a
        // skeleton apart from a literal pattern with the same letters. The zone is not part of the
        // key because it only shifts the moment.
        const QString key = localeName + u'\x1f' + pattern + u'\x1f' + (isSkeleton ? u'1' : u'0');
        // Held until the text is made, so one thread at a time uses the map and the formatter
        // found in it.
        std::lock_guard lock(m_mutex);
        auto it = m_formats.find(key);
        if (it == m_formats.end()) {
            std::unique_ptr<icu::SimpleDateFormat> format = make(localeName, pattern, isSkeleton);
            // A failure is not stored, so the next call with this key tries again.
            if (!format) return {};
            it = m_formats.emplace(key, std::move(format)).first;
        }
        icu::UnicodeString out;
        it->second->format(wallClockInstant(moment, zone), out);
        return fromIcu(out);
    }

private:
    static std::unique_ptr<icu::SimpleDateFormat> make(const QString &localeName,
                                                       const QString &pattern, bool isSkeleton) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icuLocale(localeName);
        if (isSkeleton && pattern == kShortTimeStyle) {
            std::unique_ptr<icu::DateFormat> style(
                icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
            // The factory promises only the base class. The cast is also null when creation
            // failed, and ownership leaves `style` only after it succeeds, so the formatter is
            // neither leaked nor deleted twice.
            auto *simple = dynamic_cast<icu::SimpleDateFormat *>(style.get());
            if (!simple) return nullptr;
            style.release();
            std::unique_ptr<icu::SimpleDateFormat> format(simple);
            format->setTimeZone(*icu::TimeZone::getGMT());
            return format;
        }
        icu::UnicodeString icuPattern = toIcu(pattern);
        if (isSkeleton) {
            std::unique_ptr<icu::DateTimePatternGenerator> generator(
                icu::DateTimePatternGenerator::createInstance(locale, status));
            if (U_FAILURE(status)) return nullptr;
            // The generator picks the locale's field order, separators and hour cycle: "jm"
            // becomes a 12-hour pattern with a day period in en_US and a 24-hour one in de_DE.
            icuPattern = generator->getBestPattern(icuPattern, status);
            if (U_FAILURE(status)) return nullptr;
        }
        auto format = std::make_unique<icu::SimpleDateFormat>(icuPattern, locale, status);
        if (U_FAILURE(status)) return nullptr;
        format->setTimeZone(*icu::TimeZone::getGMT());
        return format;
    }

    std::mutex m_mutex;
    // Entries are never removed; the map grows with each new pair of locale and pattern.
    std::unordered_map<QString, std::unique_ptr<icu::SimpleDateFormat>> m_formats;
};

FormatterCache &cache() {
    static FormatterCache instance;
    return instance;
}

} // namespace

namespace DateText {

QString fromTemplate(const QDateTime &moment, const QString &skeleton,
                     const UserCalendar &calendar) {
    return cache().format(calendar.localeName(), skeleton, true, calendar.timeZone(), moment);
}

QString shortTime(const QDateTime &moment, const UserCalendar &calendar) {
    // Travels as a skeleton, which works because make() tests for this marker before it asks the
    // pattern generator.
    return fromTemplate(moment, kShortTimeStyle, calendar);
}

QString fixed(const QDateTime &moment, const QString &pattern, const QTimeZone &zone,
              const QString &localeName) {
    return cache().format(localeName, pattern, false, zone, moment);
}

QString interval(const QDateTime &start, const QDateTime &end, const QString &skeleton,
                 const UserCalendar &calendar) {
    // Interval formatters are costlier still than date formats; the preview asks on every
    // keystroke.
    thread_local std::unordered_map<QString, std::unique_ptr<icu::DateIntervalFormat>> formats;
    // Only locale and skeleton matter here too, as the zone is applied to the two ends below.
    const QString key = calendar.localeName() + u'\x1f' + skeleton;
    auto it = formats.find(key);
    if (it == formats.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateIntervalFormat> format(icu::DateIntervalFormat::createInstance(
            toIcu(skeleton), icuLocale(calendar.localeName()), status));
        if (U_FAILURE(status) || !format) return {};
        format->setTimeZone(*icu::TimeZone::getGMT());
        it = formats.emplace(key, std::move(format)).first;
    }
    // A reversed interval becomes one of zero length, which ICU writes as a single moment.
    const QDateTime &last = end < start ? start : end;
    const QTimeZone &zone = calendar.timeZone();
    UErrorCode status = U_ZERO_ERROR;
    // Each end shifted by its own offset: an interval may span a change of daylight saving.
    const icu::DateInterval range(wallClockInstant(start, zone), wallClockInstant(last, zone));
    icu::UnicodeString out;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    it->second->format(&range, out, position, status);
    if (U_FAILURE(status)) return {};
    return fromIcu(out);
}

QString relative(const QDateTime &moment, const QDateTime &now, const UserCalendar &calendar) {
    const qint64 seconds = moment.secsTo(now); // positive: in the past
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    // ICU wants negative offsets for the past, the opposite of `seconds`. Equal moments give
    // offset 0, the "now" case.
    const double sign = seconds > 0 ? -1 : 1;
    // Days count calendar days, so a moment late yesterday evening is "yesterday".
    const qint64 days = calendar.date(now).daysTo(calendar.date(moment));
    const qint64 dayMagnitude = days < 0 ? -days : days;
    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    if (magnitude < 60) {
        offset = sign * double(magnitude);
    } else if (magnitude < 3600) {
        offset = sign * double(magnitude / 60);
        unit = UDAT_REL_UNIT_MINUTE;
    } else if (dayMagnitude == 0 || magnitude < 6 * 3600) {
        // Hours also cross midnight while less than six have passed: at 01:00, 23:00 the evening
        // before is 2 hours ago. At 10:00, 20:00 the evening before is 14 hours off and falls
        // through to the days branch.
        offset = sign * double(magnitude / 3600);
        unit = UDAT_REL_UNIT_HOUR;
    } else if (dayMagnitude < 7) {
        offset = double(days);
        unit = UDAT_REL_UNIT_DAY;
    } else if (dayMagnitude < 28) {
        // Division truncates toward zero, so 13 days are still one week.
        offset = double(days / 7);
        unit = UDAT_REL_UNIT_WEEK;
    } else if (dayMagnitude < 365) {
        offset = double(days / 30);
        unit = UDAT_REL_UNIT_MONTH;
        // 28 and 29 days divide to 0, which would read as the current month, so they are raised to
        // one month in the right direction.
        if (offset == 0) offset = days < 0 ? -1 : 1;
    } else {
        // Years are counted as 365 days and months as 30, so 364 days still read as 12 months and
        // 365 as one year.
        offset = double(days / 365);
        unit = UDAT_REL_UNIT_YEAR;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(calendar.localeName()), nullptr,
                                             UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    // format() prefers words such as "yesterday" where the locale has them; formatNumeric() would
    // write the number each time.
    formatter.format(offset, unit, text, status);
    if (U_FAILURE(status)) return {};
    return fromIcu(text);
}

QString digits(int number, const UserCalendar &calendar) {
    thread_local QHash<QString, std::shared_ptr<icu::NumberFormat>> formats;
    // The lookup inserts a null entry for a new locale. It stays null when creation fails, so a
    // later call tries again.
    std::shared_ptr<icu::NumberFormat> &format = formats[calendar.localeName()];
    UErrorCode status = U_ZERO_ERROR;
    if (!format) {
        format.reset(icu::NumberFormat::createInstance(icuLocale(calendar.localeName()), status));
        if (U_FAILURE(status) || !format) {
            format.reset();
            return QString::number(number);
        }
        // Without this 1234 would read "1,234" in en_US.
        format->setGroupingUsed(false);
    }
    icu::UnicodeString text;
    format->format(static_cast<int32_t>(number), text);
    return fromIcu(text);
}

} // namespace DateText

int localizedCaseInsensitiveCompare(const QString &a, const QString &b, const QString &localeName) {
    UErrorCode status = U_ZERO_ERROR;
    thread_local QHash<QString, std::shared_ptr<icu::Collator>> collators;
    // One collator per locale and thread, so no lock is needed; a failed creation leaves null and
    // is retried.
    std::shared_ptr<icu::Collator> &collator = collators[localeName];
    if (!collator) {
        collator.reset(icu::Collator::createInstance(icuLocale(localeName), status));
        if (U_FAILURE(status) || !collator) {
            collator.reset();
            return QString::compare(a, b, Qt::CaseInsensitive);
        }
        collator->setStrength(icu::Collator::SECONDARY); // letters and accents, not case
    }
    // Creation can leave a warning in the status, so the comparison starts from a clean one.
    status = U_ZERO_ERROR;
    const UCollationResult result = collator->compare(toIcu(a), toIcu(b), status);
    if (U_FAILURE(status)) return QString::compare(a, b, Qt::CaseInsensitive);
    return static_cast<int>(result);
}

} // namespace tarvel
