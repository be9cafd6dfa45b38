/*
 * Turns stat results into stamps, for one path or for a folder's matching files, and writes a
 * stamp as text. Both lookups follow links, take regular files only and share one conversion, so
 * the same unchanged file gets an equal stamp either way.
 */
#include "platform/files/FileStamp.h"

#include <QFile>

#include <array>
#include <cstdio>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarvel {

namespace {

FileStamp fromStat(const struct stat &info) {
    FileStamp stamp;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    return stamp;
}

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

} // namespace

QList<std::pair<QString, FileStamp>> FileStamp::filesIn(const QString &folder,
                                                        const QString &suffix) {
    QList<std::pair<QString, FileStamp>> files;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
    // A folder that cannot be opened looks the same to the caller as one without matches.
    if (!dir) return files;
    const QByteArray ending = QFile::encodeName(suffix);
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        // Compared as encoded bytes, so case counts: ".txt" does not match "a.TXT".
        if (name.startsWith('.') || !name.endsWith(ending)) continue;
        struct stat info {};
        // Follows links, like reading the file does; a link to a folder is no item.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        // In directory order, which is not sorted.
        files.append({QFile::decodeName(name), fromStat(info)});
    }
    return files;
}

std::optional<FileStamp> FileStamp::of(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return fromStat(info);
}

QByteArray FileStamp::toBytes() const {
    // Made for every item read: written in place, one allocation.
    std::array<char, 64> text{};
    // Two signed and one unsigned 64-bit number take at most 20 characters each; with two colons
    // and the closing zero that is 63, so the text fits.
    const int length = std::snprintf(
        text.data(), text.size(), "%lld:%llu:%lld", static_cast<long long>(modifiedNs),
        static_cast<unsigned long long>(inode), static_cast<long long>(size));
    return QByteArray(text.data(), qBound(0, length, int(text.size()) - 1));
}

} // namespace tarvel
