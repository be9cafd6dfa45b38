#include "platform/files/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

namespace tarvel {

std::expected<void, QString> AtomicFile::write(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // Writing in place could leave a half-written file behind.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return std::unexpected(file.errorString());
    const QFileInfo old(path);
    if (old.exists()) file.setPermissions(old.permissions());
    // QSaveFile buffers, and commits even when the buffer's flush failed: on a full disk it
    // would rename a short file over the good one. So the flush and the sync are checked
    // here, and a failure cancels the save.
    QString reason;
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        // Qt reports a failed flush of its buffer as "Unknown error"; the system's errno
        // (EFBIG past the file-size limit, ENOSPC on a full disk) says what happened.
        reason = errno != 0 ? qt_error_string(errno) : file.errorString();
    } else if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        reason = qt_error_string(errno);
    }
    if (!reason.isEmpty()) {
        file.cancelWriting();
        return std::unexpected(reason);
    }
    if (!file.commit()) return std::unexpected(file.errorString());
    return {};
}

} // namespace tarvel
