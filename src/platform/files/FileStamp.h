#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tarvel {

// A file's identity for change checks: a rewrite by another program changes at least one
// of modification time (nanoseconds), inode (an atomic replace) and size.
struct FileStamp {
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    qint64 size = 0;

    [[nodiscard]] static std::optional<FileStamp> of(const QString &path);
    // The regular files of a folder whose names end in `suffix` and do not start with ".",
    // with their stamps: one directory read and one stat a file.
    [[nodiscard]] static QList<std::pair<QString, FileStamp>> filesIn(const QString &folder,
                                                                      const QString &suffix);
    [[nodiscard]] QByteArray toBytes() const;
    [[nodiscard]] qint64 modifiedSeconds() const { return modifiedNs / 1'000'000'000; }

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

} // namespace tarvel
