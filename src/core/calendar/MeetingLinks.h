#pragma once

#include "platform/calendar/EventStore.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tarvel {

class Workspace;

// Finding and opening an event's video-call link, and launching the calendar applications.
// Main thread only: the link cache is process-wide and unlocked.
namespace MeetingLinks {

// The event's meeting link, from the cache or found and then cached (misses too).
[[nodiscard]] std::optional<QUrl> link(const Event &event);
// Opens the link, in the Zoom application's own form when that application is present.
void open(const QUrl &url, Workspace &workspace);
// Desktop calendar applications cannot show one stored event, so this launches the
// calendar application; opening the event's file would import a copy.
void openInCalendar(const EventPtr &event, Workspace &workspace);
// False when nothing was started: no application is set for calendars, or it would not run.
bool openCalendarApp(Workspace &workspace);
void openRemindersApp(Workspace &workspace);

// The first meeting link of the URL field, then the location, then the notes.
[[nodiscard]] std::optional<QUrl> detectLink(const Event &event);
[[nodiscard]] bool isMeetingURL(const QUrl &url);
// The "zoommtg" form of a Zoom join link, when the Zoom application is present.
[[nodiscard]] std::optional<QUrl> zoomAppURL(const QUrl &url, const Workspace &workspace);
// Every link in the text, in order; one written without a scheme ("zoom.us/j/1") reads as
// an "http" link, an e-mail address as a "mailto" link.
[[nodiscard]] QList<QUrl> findLinks(const QString &text);
// A digest of what the link is found in: the URL field, the location and the notes.
[[nodiscard]] QString cacheKey(const Event &event);

} // namespace MeetingLinks

} // namespace tarvel
