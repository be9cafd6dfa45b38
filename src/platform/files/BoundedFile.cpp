/*
 * Opens the path once and runs every check and read on that one descriptor, so a file put under
 * the same name meanwhile cannot mix in. The size from fstat picks the first buffer, while the
 * limit is enforced again on the bytes that arrive.
 */
#include "platform/files/BoundedFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvel {

std::expected<QByteArray, BoundedFile::Error> BoundedFile::read(const QString &path,
                                                                qint64 maxBytes) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(Error::unreadable);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::unexpected(Error::unreadable);
    if (!S_ISREG(info.st_mode)) return std::unexpected(Error::notRegular);
    if (info.st_size > maxBytes) return std::unexpected(Error::tooLarge);
    // The file may grow between fstat and read: read one byte past the limit to tell.
    QByteArray bytes(qsizetype(qMin<qint64>(info.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(Error::unreadable);
        // End of file, perhaps earlier than fstat said if the file shrank.
        if (got == 0) break;
        filled += got;
        // The file outgrew its fstat size. With a limit of 100 and a size of 10, the buffer goes
        // 11, 22, 44, 88, 101; a full 101 ends the loop as too large.
        if (filled == bytes.size() && filled <= maxBytes)
            bytes.resize(qMin(filled * 2, maxBytes + 1));
    }
    if (filled > maxBytes) return std::unexpected(Error::tooLarge);
    // Cuts off the uninitialized tail.
    bytes.truncate(filled);
    return bytes;
}

} // namespace tarvel
