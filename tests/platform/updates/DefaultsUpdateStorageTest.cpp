/*
 * Checks that update settings written through DefaultsUpdateStorage are read back from the same
 * file by a fresh pair of objects, and that a stored date which cannot be parsed reads as no date.
 */
#include "platform/updates/DefaultsUpdateStorage.h"
#include "platform/defaults/FileUserDefaults.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(DefaultsUpdateStorageTest, ValuesSurviveARestart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    // The 250 ms and the Berlin zone make the last comparison fail if storing drops milliseconds
    // or shifts the time. QDateTime equality compares instants, so the zone itself need not come
    // back.
    const QDateTime checked(QDate(2024, 3, 4), QTime(9, 0, 0, 250), QTimeZone("Europe/Berlin"));
    {
        FileUserDefaults defaults(path);
        DefaultsUpdateStorage storage(defaults);
        EXPECT_EQ(storage.automaticallyChecks(), std::nullopt);
        EXPECT_EQ(storage.lastCheckDate(), std::nullopt);
        storage.setAutomaticallyChecks(true);
        storage.setLastCheckDate(checked);
    }
    FileUserDefaults defaults(path);
    DefaultsUpdateStorage storage(defaults);
    EXPECT_EQ(storage.automaticallyChecks(), true);
    EXPECT_EQ(storage.lastCheckDate(), checked);
}

TEST(DefaultsUpdateStorageTest, AnUnreadableDateIsNoDate) {
    QTemporaryDir dir;
    FileUserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.setString(QString::fromLatin1(DefaultsUpdateStorage::kLastCheckDateKey),
                       QStringLiteral("yesterday"));
    EXPECT_EQ(DefaultsUpdateStorage(defaults).lastCheckDate(), std::nullopt);
}

} // namespace
} // namespace tarvel
