/*
 * Takes a file's identity from one stat call and turns it into colon-separated decimal text.
 */
#include "platform/calendar/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace tarvel {

std::optional<FileStamp> FileStamp::of(const QString &path) {
    struct stat info {};
    // stat follows links, so a link yields its target's stamp; a folder or failed call yields
    // none.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    return stamp;
}

QByteArray FileStamp::toBytes() const {
    // The colons keep 1, 23 distinct from 12, 3.
    return QByteArray::number(modifiedNs) + ':' + QByteArray::number(inode) + ':' +
           QByteArray::number(size);
}

} // namespace tarvel
