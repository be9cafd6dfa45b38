/*
 * Splits the input into the three text fields of an event, then checks every link found in its
 * notes and the one meeting link detected for the event. Finding no link is not a failure.
 */
#include "FuzzTargets.h"

#include "core/calendar/MeetingLinks.h"

namespace tarvel::fuzz {

namespace {

// Any scheme may be found (the workspace decides what opens); none may come out unreadable.
bool isWellFormed(const QUrl &url) {
    return url.isValid() && !url.scheme().isEmpty() && !url.toString().isEmpty();
}

} // namespace

Failure meetingLinks(QByteArrayView input) {
    const QList<QByteArrayView> fields = [&] {
        QList<QByteArrayView> parts;
        qsizetype from = 0;
        // Runs one step past the last byte, so the end closes a field just as a NUL does: "a",
        // NUL, "b" gives two fields, and the third is filled in below. Whatever follows a third
        // NUL is dropped.
        for (qsizetype i = 0; i <= input.size() && parts.size() < 3; ++i)
            if (i == input.size() || input[i] == '\0') {
                parts.append(input.sliced(from, i - from));
                from = i + 1;
            }
        while (parts.size() < 3)
            parts.append(QByteArrayView());
        return parts;
    }();
    Event event;
    event.setURL(QUrl(QString::fromUtf8(fields[0])));
    event.setLocation(QString::fromUtf8(fields[1]));
    event.setNotes(QString::fromUtf8(fields[2]));

    for (const QUrl &link : MeetingLinks::findLinks(event.notes()))
        if (!isWellFormed(link)) return "a found link without a scheme, or invalid";
    if (const auto link = MeetingLinks::detectLink(event)) {
        if (!link->isValid()) return "an invalid meeting link";
        if (!MeetingLinks::isMeetingURL(*link)) return "a meeting link that is no meeting link";
    }
    return {};
}

} // namespace tarvel::fuzz
