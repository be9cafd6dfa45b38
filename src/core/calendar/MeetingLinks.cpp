/*
 * Finds the video-call link of an event and opens it, in the Zoom app where that can be done. The
 * event's fields go through detectLink: findLinks turns free text into URLs, and isMeetingURL
 * accepts one whose host and path fit a row of kMeetingHosts. link puts a cache in front of that
 * search, keyed by the content searched, so a change to one of those fields leads to a new search.
 * The cache is shared by the whole process and has no lock, so calls to link must not overlap
 * across threads.
 */
#include "core/calendar/MeetingLinks.h"

#include "platform/workspace/Workspace.h"

#include <QCache>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <array>

namespace tarvel::MeetingLinks {
namespace {

// What the path must look like once the host has matched; a host alone is enough only under `any`.
enum class PathRule { zoom, longerThanRoot, teamsWork, slackHuddle, any };

struct MeetingHost {
    const char16_t *host;
    PathRule rule;
};

// First match wins, so the order matters only where hosts overlap.
constexpr std::array kMeetingHosts = {
    MeetingHost{u"zoom.us", PathRule::zoom},
    MeetingHost{u"zoomgov.com", PathRule::zoom},
    MeetingHost{u"meet.google.com", PathRule::longerThanRoot},
    MeetingHost{u"teams.microsoft.com", PathRule::teamsWork},
    MeetingHost{u"teams.live.com", PathRule::any},
    MeetingHost{u"webex.com", PathRule::any},
    MeetingHost{u"facetime.apple.com", PathRule::any},
    MeetingHost{u"whereby.com", PathRule::any},
    MeetingHost{u"around.co", PathRule::any},
    MeetingHost{u"chime.aws", PathRule::any},
    MeetingHost{u"gotomeeting.com", PathRule::any},
    MeetingHost{u"meet.goto.com", PathRule::any},
    MeetingHost{u"bluejeans.com", PathRule::any},
    MeetingHost{u"app.slack.com", PathRule::slackHuddle},
    MeetingHost{u"meet.jit.si", PathRule::any},
    MeetingHost{u"discord.gg", PathRule::any},
    MeetingHost{u"app.gather.town", PathRule::any},
    MeetingHost{u"app.livestorm.co", PathRule::any},
    MeetingHost{u"riverside.fm", PathRule::any},
    MeetingHost{u"streamyard.com", PathRule::any},
};

// Compared with the start of a path already in lower case, so these must be lower case too.
constexpr std::array kZoomPathMarkers = {u"/j/", u"/my/", u"/w/", u"/s/"};

constexpr auto kZoomHost = u"zoom.us";
constexpr auto kZoomScheme = u"zoommtg";

// Far more than the events a panel or a status item ever looks at; the entries of edited
// events (whose keys no longer occur) age out instead of piling up.
constexpr qsizetype kLinkCacheSize = 4096;

// Each entry is inserted at the default cost of 1, so the limit counts entries; when it is
// reached, the least recently used go first.
QCache<QString, std::optional<QUrl>> &linkCache() {
    static QCache<QString, std::optional<QUrl>> cache(kLinkCacheSize);
    return cache;
}

// True for the host itself or a subdomain of it. The dot check keeps lookalikes out:
// "us02web.zoom.us" has a dot just before "zoom.us" and passes, while "notzoom.us" has a "t" there
// and fails.
bool isOnHost(const QString &host, QStringView row) {
    return host == row || (host.endsWith(row) && host.size() > row.size() &&
                           host.at(host.size() - row.size() - 1) == u'.');
}

bool pathMatches(PathRule rule, const QString &path) {
    switch (rule) {
    case PathRule::zoom:
        return std::any_of(kZoomPathMarkers.begin(), kZoomPathMarkers.end(),
                           [&](const char16_t *marker) { return path.startsWith(marker); });
    case PathRule::longerThanRoot:
        return path.size() > 1;
    case PathRule::teamsWork:
        return path.contains(u"meetup-join") || path.contains(u"/meet/");
    case PathRule::slackHuddle:
        return path.contains(u"huddle");
    case PathRule::any:
        return true;
    }
    return false;
}

const QRegularExpression &linkPattern() {
    // Three kinds, tried in this order at each place: a link with a scheme, an e-mail
    // address, and a host name with an optional port and path written without a scheme.
    // The texts come from other people: every repetition is bounded by what a host name or
    // an address can hold (253 characters), so a hostile text costs linear time and never
    // exhausts the matcher, which would hide the links after it.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?<scheme>\b[a-z][a-z0-9+.\-]{0,31}://[^\s<>"]+|\bmailto:[^\s<>"]+))"
            R"(|(?<mail>(?<![\w.%+\-])[a-z0-9._%+\-]{1,64}@(?:[a-z0-9\-]{1,63}\.){1,126}[a-z]{2,63}\b))"
            R"(|(?<bare>(?<![\w@.\-/])(?:[a-z0-9](?:[a-z0-9\-]{0,61}[a-z0-9])?\.){1,126}[a-z]{2,63})"
            R"((?::\d{1,5})?(?![\w@\-])(?:[/?#][^\s<>"]*)?))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Punctuation that ends a sentence, or closes brackets opened before the link.
QString trimTrailing(QString text) {
    // Takes one character per pass, so mixed endings such as `).` come off from the outside in.
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (QStringView(u".,;:!?'\"*").contains(last)) {
            text.chop(1);
            continue;
        }
        static constexpr std::array<std::pair<char16_t, char16_t>, 3> pairs = {
            {{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}}};
        bool unbalanced = false;
        for (const auto &[open, close] : pairs) {
            if (last == QChar(close) && text.count(QChar(close)) > text.count(QChar(open)))
                unbalanced = true;
        }
        if (!unbalanced) break;
        text.chop(1);
    }
    return text;
}

// Goes on past links that are no meeting, so an agenda page named before the call does not hide
// it.
std::optional<QUrl> firstMeetingLink(const QString &text) {
    if (text.isEmpty()) return std::nullopt;
    for (const QUrl &url : findLinks(text)) {
        if (isMeetingURL(url)) return url;
    }
    return std::nullopt;
}

// Skipping empty parts makes a trailing slash harmless: "/j/123/" gives "123".
QString lastPathComponent(const QString &path) {
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.back();
}

} // namespace

QString cacheKey(const Event &event) {
    // Whoever writes a file chooses its UID and stamp, so they cannot tell two events' links
    // apart; the fields the link is found in can.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The length goes in before the bytes to mark where each field ends. Without it, location "ab"
    // with notes "c" would hash the same as "a" with "bc".
    auto add = [&hash](QByteArrayView bytes) {
        const qint64 size = bytes.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(bytes);
    };
    auto addText = [&add](const QString &text) {
        add(QByteArrayView(reinterpret_cast<const char *>(text.utf16()),
                           text.size() * qsizetype(sizeof(char16_t))));
    };
    add(event.URL().toEncoded());
    addText(event.location());
    addText(event.notes());
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<QUrl> link(const Event &event) {
    const QString key = cacheKey(event);
    auto &cache = linkCache();
    // A stored nullopt is a hit as well, so an event without a link is not searched again.
    if (const auto *cached = cache.object(key)) return *cached;
    auto found = detectLink(event);
    // The cache takes ownership of the new object and may delete it at a later insert; callers
    // therefore get a copy, not a pointer into it.
    cache.insert(key, new std::optional<QUrl>(found));
    return found;
}

// The URL field wins, then the location, then the notes. A URL field holding some other page does
// not end the search.
std::optional<QUrl> detectLink(const Event &event) {
    if (!event.URL().isEmpty() && isMeetingURL(event.URL())) return event.URL();
    if (auto found = firstMeetingLink(event.location())) return found;
    return firstMeetingLink(event.notes());
}

bool isMeetingURL(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return false;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    const auto row = std::find_if(kMeetingHosts.begin(), kMeetingHosts.end(),
                                  [&](const MeetingHost &h) { return isOnHost(host, h.host); });
    if (row == kMeetingHosts.end()) return false;
    return pathMatches(row->rule, url.path().toLower());
}

std::optional<QUrl> zoomAppURL(const QUrl &url, const Workspace &workspace) {
    const QString host = url.host().toLower();
    if (host.isEmpty() || !isOnHost(host, kZoomHost)) return std::nullopt;
    if (!url.path().startsWith(u"/j/")) return std::nullopt;
    // Without a program registered for the scheme the rewritten link would open nothing, so the
    // web link is kept.
    if (!workspace.hasHandler(QString::fromUtf16(kZoomScheme))) return std::nullopt;
    const QString confno = lastPathComponent(url.path());
    if (confno.isEmpty()) return std::nullopt;

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("join"));
    query.addQueryItem(QStringLiteral("confno"), confno);
    const QUrlQuery given(url);
    const auto items = given.queryItems(QUrl::FullyDecoded);
    const auto pwd = std::find_if(items.begin(), items.end(),
                                  [](const auto &item) { return item.first == u"pwd"; });
    if (pwd != items.end() && !pwd->second.isEmpty())
        query.addQueryItem(QStringLiteral("pwd"), pwd->second);

    QUrl app;
    app.setScheme(QString::fromUtf16(kZoomScheme));
    app.setHost(host);
    app.setPath(QStringLiteral("/join"));
    app.setQuery(query);
    if (!app.isValid()) return std::nullopt;
    return app;
}

void open(const QUrl &url, Workspace &workspace) {
    const auto app = zoomAppURL(url, workspace);
    workspace.openURL(app.value_or(url));
}

void openInCalendar([[maybe_unused]] const EventPtr &event, Workspace &workspace) {
    openCalendarApp(workspace);
}

bool openCalendarApp(Workspace &workspace) {
    return workspace.launch(Workspace::Application::calendar);
}

void openRemindersApp(Workspace &workspace) {
    workspace.launch(Workspace::Application::reminders);
}

// Gives the links in text order, duplicates included; firstMeetingLink relies on that order.
QList<QUrl> findLinks(const QString &text) {
    QList<QUrl> links;
    auto matches = linkPattern().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        QString found = trimTrailing(match.captured(0));
        if (found.isEmpty()) continue;
        if (match.hasCaptured(u"mail"))
            found.prepend(u"mailto:");
        else if (match.hasCaptured(u"bare"))
            found.prepend(u"http://");
        const QUrl url(found, QUrl::TolerantMode);
        if (url.isValid() && !url.scheme().isEmpty()) links.append(url);
    }
    return links;
}

} // namespace tarvel::MeetingLinks
