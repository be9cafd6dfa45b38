#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvel {

// A file's identity for change checks: a rewrite by another program changes at least one
// of modification time (nanoseconds), inode (an atomic replace) and size.
struct FileStamp {
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    qint64 size = 0;

    [[nodiscard]] static std::optional<FileStamp> of(const QString &path);
    [[nodiscard]] QByteArray toBytes() const;
    [[nodiscard]] qint64 modifiedSeconds() const { return modifiedNs / 1'000'000'000; }

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

} // namespace tarvel
