/*
 * Parses the input as an update feed and, when the parser accepts it, checks the limits and forms
 * that the result must keep. A refused feed is a sound outcome.
 */
#include "FuzzTargets.h"

#include "platform/updates/UpdateChecker.h"
#include "platform/updates/UpdateFeed.h"

namespace tarvel::fuzz {

Failure updateFeed(QByteArrayView input) {
    const auto feed = UpdateFeed::parse(input.toByteArray());
    if (!feed) return {};
    if (input.size() > UpdateFeed::maxBytes) return "a feed over the size limit was read";
    if (feed->notes.size() > UpdateFeed::maxNotesLength) return "notes over the length limit";
    // Cleaning notes that are already clean must change nothing.
    if (feed->notes != UpdateFeed::plainNotes(feed->notes)) return "notes with control characters";
    if (feed->page.scheme() != QLatin1String("https")) return "a download page not over HTTPS";
    const auto version = UpdateVersion::parse(feed->version.text());
    if (!version || !(*version == feed->version)) return "a version that does not read back";
    return {};
}

} // namespace tarvel::fuzz
