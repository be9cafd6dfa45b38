/*
 * Finds time zones for a typed query. The candidate list holds the known zones with their English
 * names, followed by extra cities that point to a zone; an index holds the same texts folded for
 * matching. A search folds the query the same way, ranks and sorts the index entries, drops
 * repeated ids and adds a description to each match. List and index are built once, on first use,
 * so their names belong to that date, while the offsets in the descriptions follow the date of the
 * search.
 */
#include "core/zones/TimeZoneSearch.h"

#include "core/calendar/Clock.h"
#include "core/entry/IcuText.h"

#include <unicode/normalizer2.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tzfmt.h>
#include <unicode/tznames.h>
#include <unicode/uchar.h>

#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tarvel::TimeZoneSearch {

namespace {

const QString kEnglish = QStringLiteral("en_US");

// The true instant, without a zone shift, since ICU needs it to pick the name in use on that date.
UDate toUDate(const QDateTime &moment) {
    return static_cast<UDate>(moment.toMSecsSinceEpoch());
}

// The names the database holds for zones in one locale. Formatters are costly to make,
// so one set serves every candidate.
class ZoneNames {
public:
    explicit ZoneNames(const QString &localeName) {
        const icu::Locale locale(localeName.toUtf8().constData());
        UErrorCode status = U_ZERO_ERROR;
        m_names.reset(icu::TimeZoneNames::createInstance(locale, status));
        // A part that fails to load stays null and its methods return empty texts, so candidates
        // are still made, with fewer names.
        if (U_FAILURE(status)) m_names.reset();
        // ICU calls do nothing when handed a failed status, so without the reset a failure above
        // would also cost the formatter.
        status = U_ZERO_ERROR;
        m_format.reset(icu::TimeZoneFormat::createInstance(locale, status));
        if (U_FAILURE(status)) m_format.reset();
    }

    // "Eastern Time", "India Standard Time", "United Kingdom Time": the long generic
    // form, which falls back to the location when the zone's metazone has no generic
    // name. ICU's last resort, a GMT offset, is no name.
    [[nodiscard]] QString generic(const icu::TimeZone &zone, UDate date) const {
        if (!m_format) return {};
        icu::UnicodeString name;
        icu::UnicodeString gmt;
        m_format->format(UTZFMT_STYLE_GENERIC_LONG, zone, date, name, nullptr);
        // The plain offset for the same zone and date, only to recognise it when the generic form
        // fell back to it.
        m_format->format(UTZFMT_STYLE_LOCALIZED_GMT, zone, date, gmt, nullptr);
        if (name.isEmpty() || name == gmt) return {};
        return fromIcu(name);
    }

    [[nodiscard]] QString standard(const icu::UnicodeString &canonicalID, UDate date) const {
        // ICU files its names under canonical ids, so callers pass the result of canonicalID() and
        // not the raw identifier.
        return display(canonicalID, UTZNM_LONG_STANDARD, date);
    }

    [[nodiscard]] QString abbreviation(const icu::UnicodeString &canonicalID, bool daylight,
                                       UDate date) const {
        return display(canonicalID, daylight ? UTZNM_SHORT_DAYLIGHT : UTZNM_SHORT_STANDARD, date);
    }

private:
    [[nodiscard]] QString display(const icu::UnicodeString &canonicalID, UTimeZoneNameType type,
                                  UDate date) const {
        if (!m_names) return {};
        icu::UnicodeString name;
        m_names->getDisplayName(canonicalID, type, date, name);
        // ICU marks a missing name as bogus, which is not the same as an empty string.
        return name.isBogus() ? QString() : fromIcu(name);
    }

    std::unique_ptr<icu::TimeZoneNames> m_names;
    std::unique_ptr<icu::TimeZoneFormat> m_format;
};

const ZoneNames &englishNames() {
    static const ZoneNames names(kEnglish);
    return names;
}

// Offsets, daylight saving and whether a zone exists come from the system's tzdata: ICU's
// built-in tables lag behind it (Mexico without daylight saving, Almaty at +5, Cairo's
// summer time, zones added since). ICU gives the names only.
std::optional<QTimeZone> knownZone(const QString &identifier) {
    if (!ZoneEntry::isKnownZone(identifier)) return std::nullopt;
    return QTimeZone(identifier.toUtf8());
}

// The zone as ICU names it; null for a zone ICU's tables do not hold yet.
std::unique_ptr<icu::TimeZone> icuZone(const QString &identifier) {
    // createTimeZone() does not report an unknown identifier but returns a substitute zone, so the
    // identifier is checked first. Custom ids such as "GMT+5" are valid to ICU but are not system
    // ids and are turned away as well.
    icu::UnicodeString canonical;
    UBool isSystemID = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(toIcu(identifier), canonical, isSystemID, status);
    // ICU's stand-in for an unknown zone is in its database but names no real place.
    if (U_FAILURE(status) || !isSystemID || canonical == UNICODE_STRING_SIMPLE("Etc/Unknown"))
        return nullptr;
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(toIcu(identifier)));
}

// ICU's own name for the zone, e.g. "Asia/Calcutta" for "Asia/Kolkata". On failure the identifier
// is used as it stands.
icu::UnicodeString canonicalID(const QString &identifier) {
    icu::UnicodeString canonical;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(toIcu(identifier), canonical, status);
    return U_SUCCESS(status) ? canonical : toIcu(identifier);
}

std::optional<Candidate> makeCandidate(const QString &identifier, const ZoneNames &names,
                                       const QDateTime &at) {
    const std::optional<QTimeZone> zone = knownZone(identifier);
    if (!zone) return std::nullopt;

    Candidate result;
    result.entry = ZoneEntry{identifier, ZoneEntry::cityOf(identifier)};
    // A zone that ICU lacks still becomes a candidate, found by its city and regions alone.
    if (const std::unique_ptr<icu::TimeZone> named = icuZone(identifier)) {
        const icu::UnicodeString canonical = canonicalID(identifier);
        const UDate date = toUDate(at);
        // Generic, standard, then the abbreviation in force at `at`: for New York "EST" in winter
        // and "EDT" in summer. Empty names are skipped so that they cannot take part in matching.
        for (const QString &name :
             {names.generic(*named, date), names.standard(canonical, date),
              names.abbreviation(canonical, zone->isDaylightTime(at), date)}) {
            if (!name.isEmpty()) result.names.append(name);
        }
    }
    QStringList parts = identifier.split(u'/');
    // The last part is the place itself. "America/Argentina/Buenos_Aires" leaves "America" and
    // "Argentina"; an identifier without a slash, such as "UTC", leaves nothing.
    parts.removeLast();
    for (QString &part : parts) {
        if (!part.isEmpty()) result.regions.append(part.replace(u'_', u' '));
    }
    return result;
}

bool isTrimmedSpace(UChar32 c) {
    // The space separators include the no-break space. A tab is a control character in Unicode, so
    // it is named on its own.
    return c == u'\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

// Case- and diacritic-insensitive folding without a locale, then trimming of spaces and
// tabs (not line breaks) at both ends.
QString fold(const QString &text) {
    UErrorCode status = U_ZERO_ERROR;
    // These instances belong to ICU and must not be deleted.
    static const icu::Normalizer2 *const nfd = icu::Normalizer2::getNFDInstance(status);
    static const icu::Normalizer2 *const nfc = icu::Normalizer2::getNFCInstance(status);
    if (!nfd || !nfc) return text.toCaseFolded().trimmed();

    icu::UnicodeString source = toIcu(text);
    // Case is folded first, then accents are split off, dropped, and the rest is recomposed: "São
    // Paulo" becomes "sao paulo".
    source.foldCase();
    status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = nfd->normalize(source, status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // Only non-spacing marks go. Spacing marks, such as many Indic vowel signs, are part of
        // the spelling and stay.
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
        i += U16_LENGTH(c);
    }
    status = U_ZERO_ERROR;
    // Recomposing joins what decomposition split but the loop kept, such as Korean syllables.
    const icu::UnicodeString composed = nfc->normalize(stripped, status);
    const icu::UnicodeString &folded = U_SUCCESS(status) ? composed : stripped;

    int32_t begin = 0;
    int32_t end = folded.length();
    while (begin < end && isTrimmedSpace(folded.char32At(begin)))
        begin += U16_LENGTH(folded.char32At(begin));
    while (end > begin) {
        // Steps back a whole code point, so a surrogate pair is never cut. Text made only of
        // spaces ends with both indexes equal and gives an empty string.
        const int32_t last = folded.moveIndex32(end, -1);
        if (!isTrimmedSpace(folded.char32At(last))) break;
        end = last;
    }
    return fromIcu(icu::UnicodeString(folded, begin, end - begin));
}

bool hasFewerThanTwoCharacters(const QString &text) {
    // Counts characters as a reader sees them: a letter with a combining accent, or an emoji made
    // of several code points, is one. Empty text has no further boundary and counts as zero.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        if (++count >= 2) return false;
    }
    return true;
}

// A candidate with its texts folded once: folding is a pure function of the text, so
// folding again on every search would give the same result.
struct IndexedCandidate {
    // Points into the list of candidates(), which is never changed after it is built.
    const Candidate *candidate = nullptr;
    QString label;
    QStringList words;
    QStringList names;
    QStringList regions;
    std::u32string sortLabel; // unfolded, composed, compared by code points
    bool popular = false;
};

std::vector<IndexedCandidate> buildIndex() {
    std::vector<IndexedCandidate> index;
    // Must stay a reference: the index keeps the addresses of these elements, which would dangle
    // if this were a local list.
    const QList<Candidate> &all = candidates();
    index.reserve(all.size());
    for (const Candidate &c : all) {
        IndexedCandidate item;
        item.candidate = &c;
        item.label = fold(c.entry.label);
        // Single words let "york" find "New York" by its second word.
        item.words = item.label.split(u' ', Qt::SkipEmptyParts);
        for (const QString &name : c.names)
            item.names.append(fold(name));
        for (const QString &region : c.regions)
            item.regions.append(fold(region));
        // Code point order does not depend on the user's locale, and composing first makes equal
        // labels compare equal however they are encoded.
        item.sortLabel = c.entry.label.normalized(QString::NormalizationForm_C).toStdU32String();
        // An extra city has its zone's identifier, so "Boston" counts as popular through
        // America/New_York.
        item.popular = popularZones().contains(c.entry.identifier);
        index.push_back(std::move(item));
    }
    return index;
}

const std::vector<IndexedCandidate> &searchIndex() {
    static const std::vector<IndexedCandidate> index = buildIndex();
    return index;
}

// Lower is better and the first test that holds decides, so the order of the tests is the ranking.
// For the label "New York", "new york" gives 0, "new" 1, "york" 2 and "ork" 5; "eastern" gives 4
// through the name "Eastern Time" and "america" 6 through the region. The query must be folded and
// not empty, since every text starts with an empty one.
std::optional<int> rankOf(const IndexedCandidate &c, const QString &q) {
    const auto anyOf = [](const QStringList &texts, auto test) {
        return std::any_of(texts.begin(), texts.end(), test);
    };
    if (c.label == q) return 0;
    if (c.label.startsWith(q)) return 1;
    if (anyOf(c.words, [&](const QString &w) { return w.startsWith(q); })) return 2;
    if (anyOf(c.names, [&](const QString &n) { return n == q; })) return 3;
    if (anyOf(c.names, [&](const QString &n) { return n.startsWith(q); })) return 4;
    if (c.label.contains(q) || anyOf(c.names, [&](const QString &n) { return n.contains(q); }))
        return 5;
    if (anyOf(c.regions, [&](const QString &r) { return r.startsWith(q); })) return 6;
    return std::nullopt;
}

// The system database's zone table: one IANA identifier per place, without the aliases
// ("US/Eastern") and offset zones ("Etc/GMT+5") that would flood every result. ICU's own
// canonical list is no substitute: it keeps CLDR's older names (Asia/Calcutta,
// Europe/Kiev), so "Kolkata" would find nothing.
QList<QByteArray> knownZoneIdentifiers() {
    QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    if (!ids.isEmpty()) return ids;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::StringEnumeration> icuIDs(icu::TimeZone::createTimeZoneIDEnumeration(
        UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
    if (U_FAILURE(status) || !icuIDs) return ids;
    // The returned string belongs to the enumeration and holds only until the next step, so it is
    // converted at once.
    while (const icu::UnicodeString *id = icuIDs->snext(status)) {
        if (U_FAILURE(status)) break;
        ids.append(fromIcu(*id).toUtf8());
    }
    return ids;
}

} // namespace

// Decides only between matches of equal rank; a better rank wins over popularity.
const QSet<QString> &popularZones() {
    static const QSet<QString> zones = {
        QStringLiteral("America/New_York"),  QStringLiteral("America/Chicago"),
        QStringLiteral("America/Denver"),    QStringLiteral("America/Los_Angeles"),
        QStringLiteral("America/Phoenix"),   QStringLiteral("America/Anchorage"),
        QStringLiteral("Pacific/Honolulu"),  QStringLiteral("Europe/London"),
        QStringLiteral("Europe/Paris"),      QStringLiteral("Europe/Berlin"),
        QStringLiteral("Asia/Tokyo"),        QStringLiteral("Asia/Shanghai"),
        QStringLiteral("Asia/Kolkata"),      QStringLiteral("Asia/Dubai"),
        QStringLiteral("Asia/Singapore"),    QStringLiteral("Australia/Sydney"),
        QStringLiteral("America/Sao_Paulo"), QStringLiteral("America/Mexico_City"),
        QStringLiteral("America/Toronto"),   QStringLiteral("Africa/Johannesburg"),
        QStringLiteral("Pacific/Auckland"),
    };
    return zones;
}

std::span<const CityAlias> cityAliases() {
    // Static because the returned span only refers to this vector and does not own it.
    static const std::vector<CityAlias> aliases = [] {
        const struct {
            const char *city;
            const char *identifier;
        } rows[] = {
            {"Atlanta", "America/New_York"},
            {"Boston", "America/New_York"},
            {"Charlotte", "America/New_York"},
            {"Greenville", "America/New_York"},
            {"Anderson", "America/New_York"},
            {"Columbia", "America/New_York"},
            {"Charleston", "America/New_York"},
            {"Miami", "America/New_York"},
            {"Orlando", "America/New_York"},
            {"Philadelphia", "America/New_York"},
            {"Washington DC", "America/New_York"},
            {"Raleigh", "America/New_York"},
            {"Nashville", "America/Chicago"},
            {"Dallas", "America/Chicago"},
            {"Houston", "America/Chicago"},
            {"Austin", "America/Chicago"},
            {"Minneapolis", "America/Chicago"},
            {"New Orleans", "America/Chicago"},
            {"Salt Lake City", "America/Denver"},
            {"Albuquerque", "America/Denver"},
            {"San Francisco", "America/Los_Angeles"},
            {"Seattle", "America/Los_Angeles"},
            {"San Diego", "America/Los_Angeles"},
            {"Las Vegas", "America/Los_Angeles"},
            {"Portland", "America/Los_Angeles"},
            {"Montreal", "America/Toronto"},
            {"Ottawa", "America/Toronto"},
            {"Calgary", "America/Edmonton"},
            {"Rio de Janeiro", "America/Sao_Paulo"},
            {"Edinburgh", "Europe/London"},
            {"Manchester", "Europe/London"},
            {"Barcelona", "Europe/Madrid"},
            {"Milan", "Europe/Rome"},
            {"Munich", "Europe/Berlin"},
            {"Geneva", "Europe/Zurich"},
            {"Mumbai", "Asia/Kolkata"},
            {"Delhi", "Asia/Kolkata"},
            {"Bangalore", "Asia/Kolkata"},
            {"Beijing", "Asia/Shanghai"},
            {"Osaka", "Asia/Tokyo"},
            {"Melbourne", "Australia/Melbourne"},
            {"Cape Town", "Africa/Johannesburg"},
            {"Abu Dhabi", "Asia/Dubai"},
        };
        std::vector<CityAlias> result;
        for (const auto &row : rows)
            result.push_back({QString::fromUtf8(row.city), QString::fromUtf8(row.identifier)});
        return result;
    }();
    return aliases;
}

QString offsetText(int secondsFromGMT) {
    const int hours = secondsFromGMT / 3600;
    // The remainder keeps the sign of the offset: 19800 gives 5 and 1800, written "GMT+5:30";
    // -12600 gives -3 and -1800, written "GMT-3:30".
    const int rest = secondsFromGMT - hours * 3600;
    if (std::abs(rest) > 59) {
        // Written from the sign of the whole offset, so that −0:30 does not read "+0:30".
        return QStringLiteral("GMT%1%2:%3")
            .arg(QLatin1Char(secondsFromGMT < 0 ? '-' : '+'))
            .arg(std::abs(hours))
            .arg(std::abs(rest) / 60, 2, 10, QLatin1Char('0'));
    }
    // The plus flag writes the sign for zero too, so UTC reads "GMT+0". A remainder below one
    // minute is dropped.
    return QString::asprintf("GMT%+d", hours);
}

QString detail(const QString &identifier, const QString &label, const QDateTime &date) {
    const std::optional<QTimeZone> zone = knownZone(identifier);
    // A zone the system does not know has no offset to show, so the identifier stands alone.
    if (!zone) return identifier;

    QString name;
    // The name is in English here, whatever locale the user has.
    if (const std::unique_ptr<icu::TimeZone> named = icuZone(identifier))
        name = englishNames().generic(*named, toUDate(date));
    if (name.isEmpty()) name = identifier;

    const QString offset = offsetText(zone->offsetFromUtc(date));
    // When the label is the zone's own city the name and offset are enough. Another city is named
    // first, to show why it matched: "Boston time · Eastern Time · GMT-5" in winter.
    if (label == ZoneEntry::cityOf(identifier)) return name + QStringLiteral(" · ") + offset;
    return label + QStringLiteral(" time · ") + name + QStringLiteral(" · ") + offset;
}

std::optional<Candidate> candidate(const QString &identifier, const QString &localeName,
                                   const QDateTime &at) {
    if (localeName == kEnglish) return makeCandidate(identifier, englishNames(), at);
    // Other locales load their names for this one call, which is costly; English uses the shared
    // set.
    return makeCandidate(identifier, ZoneNames(localeName), at);
}

const QList<Candidate> &candidates() {
    static const QList<Candidate> list = [] {
        QList<Candidate> result;
        // One moment for the whole list. It decides whether the abbreviations are the standard or
        // the daylight ones, and they stay so for the rest of the run.
        const QDateTime now = Clock::system().now();
        for (const QByteArray &id : knownZoneIdentifiers()) {
            if (auto c = makeCandidate(QString::fromUtf8(id), englishNames(), now))
                result.append(std::move(*c));
        }
        for (const CityAlias &alias : cityAliases()) {
            // Without names or regions these match by city alone, so "eastern" finds New York but
            // not Boston. Cities whose zone the system lacks are left out.
            if (ZoneEntry::isKnownZone(alias.identifier))
                result.append(Candidate{ZoneEntry{alias.identifier, alias.city}, {}, {}});
        }
        return result;
    }();
    return list;
}

QList<Match> search(const QString &query, qsizetype limit, const QDateTime &now) {
    Q_ASSERT(limit >= 0);
    const QString q = fold(query);
    // Negative limits stop here too in builds without assertions. The length is measured after
    // folding and trimming, so " n " counts as one character and finds nothing.
    if (limit <= 0 || hasFewerThanTwoCharacters(q)) return {};

    struct Ranked {
        const IndexedCandidate *item;
        int rank;
    };
    std::vector<Ranked> ranked;
    for (const IndexedCandidate &item : searchIndex()) {
        if (const std::optional<int> rank = rankOf(item, q)) ranked.push_back({&item, *rank});
    }
    // Rank first, then popular zones, then the label. Entries equal in all three keep the order of
    // the candidate list.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.item->popular != b.item->popular) return a.item->popular;
        return a.item->sortLabel < b.item->sortLabel;
    });

    QList<Match> matches;
    QSet<QString> seen;
    for (const Ranked &r : ranked) {
        const ZoneEntry &entry = r.item->candidate->entry;
        const QString id = entry.id();
        // The list is already sorted, so the entry kept for an id is its best-ranked one.
        if (seen.contains(id)) continue;
        seen.insert(id);
        // Made only for matches that are returned, as each description needs zone and name
        // lookups.
        matches.append(Match{entry, detail(entry.identifier, entry.label, now)});
        // Checked after adding, which is right only because the limit is at least 1 by now.
        if (matches.size() == limit) break;
    }
    return matches;
}

QList<Match> search(const QString &query, qsizetype limit) {
    return search(query, limit, Clock::system().now());
}

} // namespace tarvel::TimeZoneSearch
