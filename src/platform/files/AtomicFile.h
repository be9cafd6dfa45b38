#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace tarvel {

// Replaces a file's content in one step: the bytes go to a temporary file beside it, every
// write, the flush and the sync to disk are checked, and only then does it take the old
// file's place (keeping its permissions). On any failure, a full disk among them, the old
// file stays as it was and the temporary file goes. Through a symbolic link, the file it
// points to is replaced.
class AtomicFile {
public:
    // The reason, as the system gives it, when the file could not be written.
    [[nodiscard]] static std::expected<void, QString> write(const QString &path,
                                                            const QByteArray &bytes);
};

} // namespace tarvel
