#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace tarvel {

// Reads a file another program wrote, as one open file: only a regular file (a link to a
// device or a FIFO in its place is refused, not waited on) and never more than asked.
struct BoundedFile {
    enum class Error { unreadable, notRegular, tooLarge };

    [[nodiscard]] static std::expected<QByteArray, Error> read(const QString &path,
                                                               qint64 maxBytes);
};

} // namespace tarvel
