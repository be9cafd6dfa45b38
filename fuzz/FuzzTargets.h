#pragma once

#include <QByteArrayView>

#include <optional>
#include <string>

// The bodies of the fuzz targets. The libFuzzer programs call them with generated inputs;
// the replay test calls them with every input that once broke something.
namespace tarvel::fuzz {

// What went wrong with one input; none when it was handled soundly.
using Failure = std::optional<std::string>;

// One calendar file's bytes, read as the folder store reads an item, expanded over the
// search range, and edited and written back as an edit would.
[[nodiscard]] Failure itemFile(QByteArrayView input);
// A typed sentence, in a zone and at a moment taken from the input's first bytes.
[[nodiscard]] Failure quickEntry(QByteArrayView input);
// The bytes of the preferences file, read, written back and read again, and the
// preferences built over them.
[[nodiscard]] Failure userDefaults(QByteArrayView input);
// An update feed as the network might deliver it.
[[nodiscard]] Failure updateFeed(QByteArrayView input);
// An event's link, location and notes (separated by NUL bytes).
[[nodiscard]] Failure meetingLinks(QByteArrayView input);

} // namespace tarvel::fuzz
