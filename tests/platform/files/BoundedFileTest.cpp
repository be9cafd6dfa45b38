/*
 * Checks that a bounded read gives back a file's bytes when they fit the limit, and a distinct
 * error when they do not fit, when the path is no regular file, or when it cannot be read. The
 * fixture gives each test a temporary directory of its own, where the helpers place the files,
 * links and pipes to read.
 */
#include "platform/files/BoundedFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarvel {
namespace {

class BoundedFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString write(const char *name, const QByteArray &bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(BoundedFileTest, ReadsARegularFileUpToTheLimit) {
    const QString file = write("small", "0123456789");
    EXPECT_EQ(BoundedFile::read(file, 10), QByteArray("0123456789"));
    // The limit is inclusive: ten bytes pass with a limit of 10, while 9 gives an error instead of
    // the first nine bytes.
    EXPECT_EQ(BoundedFile::read(file, 9), std::unexpected(BoundedFile::Error::tooLarge));
    EXPECT_EQ(BoundedFile::read(write("empty", {}), 10), QByteArray());
    const QString link = path("link");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_EQ(BoundedFile::read(link, 10), QByteArray("0123456789")) << "a link to a file is read";
}

TEST_F(BoundedFileTest, RefusesWhatIsNoRegularFileWithoutWaiting) {
    const QString zero = path("zero");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = path("fifo");
    // Opening a FIFO for reading blocks by default until a writer comes, and none comes here, so
    // an ordinary open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(BoundedFile::read(zero, 64), std::unexpected(BoundedFile::Error::notRegular));
    EXPECT_EQ(BoundedFile::read(fifo, 64), std::unexpected(BoundedFile::Error::notRegular));
    EXPECT_EQ(BoundedFile::read(dir.path(), 64), std::unexpected(BoundedFile::Error::notRegular));
    EXPECT_EQ(BoundedFile::read(path("missing"), 64),
              std::unexpected(BoundedFile::Error::unreadable));
}

} // namespace
} // namespace tarvel
