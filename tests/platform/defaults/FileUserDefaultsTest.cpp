/*
 * Exercises a preference store kept in one JSON file, in a config home made for each test. Setters
 * change the values in memory at once; the file is written later, by sync(), the event loop,
 * quitting or the destructor. Many tests therefore set values on a temporary, whose destruction at
 * the end of the statement writes them, and then build a second instance to see what reached the
 * disk. The later tests put the file in bad states or share it: broken content, a folder in its
 * place, another writer, no room to write.
 */
#include "platform/defaults/FileUserDefaults.h"

#include "FileSizeLimit.h"
#include "QtTestPrinters.h"
#include "TempConfigHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <thread>

namespace tarvel {
namespace {

using Value = UserDefaults::Value;

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failure there ends this helper, not the calling
// test. Truncating and writing in place keeps the same file rather than swapping in a new one.
void writeAll(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Folders count too, since even a directory standing at the file's path is moved aside.
QStringList brokenFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("defaults.json.broken-*")},
                                  QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

class FileUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }
    [[nodiscard]] QString folder() const { return m_home.path() + QStringLiteral("/tarvel"); }

    // googletest builds a new fixture for each test, so each one gets its own home. A store built
    // without a path finds it through XDG_CONFIG_HOME; passing defaultsFile() names the same file.
    TempConfigHome m_home;
};

TEST_F(FileUserDefaultsTest, LivesUnderXdgConfigHome) {
    EXPECT_EQ(FileUserDefaults::standardFilePath(), m_home.defaultsFile());
    EXPECT_EQ(FileUserDefaults().filePath(), m_home.defaultsFile());
}

TEST_F(FileUserDefaultsTest, FallsBackToDotConfigWhenUnsetOrRelative) {
    for (const char *value : {"", "relative/config"}) {
        // The XDG base directory rules take an empty value as unset and have relative paths
        // ignored, so both lead to ~/.config.
        qputenv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(FileUserDefaults::standardFilePath(),
                  QDir::homePath() + QStringLiteral("/.config/tarvel/defaults.json"))
            << "XDG_CONFIG_HOME=" << value;
    }
}

TEST_F(FileUserDefaultsTest, ReadingCreatesNothing) {
    FileUserDefaults defaults;
    EXPECT_FALSE(defaults.contains(QStringLiteral("theme")));
    EXPECT_TRUE(defaults.keys().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(FileUserDefaultsTest, FirstWriteCreatesFolderAndFile) {
    FileUserDefaults defaults;
    defaults.setBool(QStringLiteral("hasLaunchedBefore"), true);
    ASSERT_TRUE(defaults.sync());
    EXPECT_TRUE(QFileInfo(m_home.defaultsFile()).isFile());
    // The save file's temporary sibling never stays behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});
}

TEST_F(FileUserDefaultsTest, WritesEachValueTaggedWithItsType) {
    FileUserDefaults(m_home.defaultsFile())
        .write({{QStringLiteral("b"), Value(true)},
                {QStringLiteral("i"), Value(qint64(7))},
                {QStringLiteral("d"), Value(1.0)},
                {QStringLiteral("n"), Value(std::numeric_limits<double>::quiet_NaN())},
                {QStringLiteral("s"), Value(QStringLiteral("ink"))},
                {QStringLiteral("data"), Value(QByteArray("[]"))},
                {QStringLiteral("l"), Value(QStringList{QStringLiteral("x")})}});
    // JSON has one number type and no NaN, so the tag tells an integer from a whole double, and
    // NaN is spelled as text under the double tag. Bytes go in as base64: "[]" becomes W10=.
    // Comparing parsed objects leaves key order and spacing out of the test.
    const QJsonObject want = QJsonDocument::fromJson(R"({
        "b": {"bool": true},
        "i": {"integer": 7},
        "d": {"double": 1.0},
        "n": {"double": "nan"},
        "s": {"string": "ink"},
        "data": {"data": "W10="},
        "l": {"stringList": ["x"]}
    })")
                                 .object();
    EXPECT_EQ(QJsonDocument::fromJson(readAll(m_home.defaultsFile())).object(), want);
}

TEST_F(FileUserDefaultsTest, WritesThroughASymlinkedFile) {
    // Dotfile managers keep the real file elsewhere and link it into place.
    const QString target = m_home.path() + QStringLiteral("/dotfiles/tarvel.json");
    writeAll(target, "{}");
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::link(target, m_home.defaultsFile()));
    FileUserDefaults(m_home.defaultsFile())
        .setString(QStringLiteral("theme"), QStringLiteral("ink"));
    // Replacing the file at the link's path would turn the link into a plain file and leave the
    // target stale, so the link has to survive and the target has to hold the new value.
    EXPECT_TRUE(QFileInfo(m_home.defaultsFile()).isSymLink());
    EXPECT_EQ(FileUserDefaults(target).stringValue(QStringLiteral("theme")), QStringLiteral("ink"));
}

struct RoundTripCase {
    // Becomes part of the test's name, where googletest takes only letters, digits and underscores
    // and wants no duplicates.
    const char *name;
    Value value;
};

class FileUserDefaultsRoundTrip : public FileUserDefaultsTest,
                                  public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(FileUserDefaultsRoundTrip, KeepsValueAndType) {
    const QString key = QStringLiteral("key");
    FileUserDefaults(m_home.defaultsFile()).setValue(key, GetParam().value);
    const FileUserDefaults reloaded;
    // The variant compares its alternative as well as its content, so an integer 3 that came back
    // as 3.0 would fail.
    EXPECT_EQ(reloaded.value(key), GetParam().value);
    EXPECT_EQ(reloaded.keys(), QStringList{key});
}

// Values that a plain JSON number or string could lose or confuse. 9007199254740993 is 2^53 + 1,
// which a double rounds to 9007199254740992; 0.1 + 0.2 needs 17 digits to come back exact; the
// text nan must stay apart from the double of that spelling. The byte array gives its length of 8
// because it begins with a zero byte, where a C string would end.
const RoundTripCase kRoundTripCases[] = {
    {"True", Value(true)},
    {"False", Value(false)},
    {"Integer", Value(qint64(3))},
    {"NegativeInteger", Value(qint64(-42))},
    {"IntegerBeyondDoublePrecision", Value(qint64(9007199254740993))},
    {"LargestInteger", Value(std::numeric_limits<qint64>::max())},
    {"Half", Value(0.5)},
    {"WholeDoubleStaysDouble", Value(1.0)},
    {"ShortestFormDouble", Value(0.1 + 0.2)},
    {"Infinity", Value(std::numeric_limits<double>::infinity())},
    {"MinusInfinity", Value(-std::numeric_limits<double>::infinity())},
    {"EmptyText", Value(QString())},
    {"TextWithQuotesAndUnicode", Value(QStringLiteral("\"Zoë\" \\ 日本 \U0001F600\n"))},
    {"TextThatLooksLikeNaN", Value(QStringLiteral("nan"))},
    {"Data", Value(QByteArray("\x00\xff[{\"id\"", 8))},
    {"EmptyData", Value(QByteArray())},
    {"OneElementList", Value(QStringList{QStringLiteral("Europe/Berlin")})},
    {"EmptyList", Value(QStringList())},
    {"List", Value(QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")})},
};

INSTANTIATE_TEST_SUITE_P(Values, FileUserDefaultsRoundTrip, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto &info) { return std::string(info.param.name); });

// NaN equals nothing, itself included, so it cannot join the round-trip cases, which compare for
// equality.
TEST_F(FileUserDefaultsTest, NaNRoundTripsAsDouble) {
    FileUserDefaults(m_home.defaultsFile())
        .setDouble(QStringLiteral("translucency"), std::numeric_limits<double>::quiet_NaN());
    const std::optional<double> value =
        FileUserDefaults().doubleValue(QStringLiteral("translucency"));
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(std::isnan(*value));
}

struct TypeCase {
    const char *name;
    Value value;
    int index; // the variant alternative whose typed query answers
};

class FileUserDefaultsTypedQueries : public FileUserDefaultsTest,
                                     public ::testing::WithParamInterface<TypeCase> {};

// The typed queries convert nothing: an integer 1 is no bool, 2.0 no integer and the text true no
// bool. contains() still reports the key whatever its type.
TEST_P(FileUserDefaultsTypedQueries, AnswerOnlyForTheStoredType) {
    const QString key = QStringLiteral("key");
    FileUserDefaults(m_home.defaultsFile()).setValue(key, GetParam().value);
    const FileUserDefaults d;
    const int index = GetParam().index;
    EXPECT_EQ(d.boolValue(key).has_value(), index == 0);
    EXPECT_EQ(d.integerValue(key).has_value(), index == 1);
    EXPECT_EQ(d.doubleValue(key).has_value(), index == 2);
    EXPECT_EQ(d.stringValue(key).has_value(), index == 3);
    EXPECT_EQ(d.dataValue(key).has_value(), index == 4);
    EXPECT_EQ(d.stringListValue(key).has_value(), index == 5);
    EXPECT_TRUE(d.contains(key));
}

const TypeCase kTypeCases[] = {
    {"Bool", Value(true), 0},
    {"IntegerOne", Value(qint64(1)), 1},
    {"WholeDouble", Value(2.0), 2},
    {"TextTrue", Value(QStringLiteral("true")), 3},
    {"DataOfText", Value(QByteArray("text")), 4},
    {"ListOfOne", Value(QStringList{QStringLiteral("text")}), 5},
};

INSTANTIATE_TEST_SUITE_P(Types, FileUserDefaultsTypedQueries, ::testing::ValuesIn(kTypeCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ReadingCase {
    const char *name;
    std::optional<Value> value; // none: the key is absent
    bool asBool;
    qint64 asInteger;
    double asDouble;
};

class FileUserDefaultsReadings : public FileUserDefaultsTest,
                                 public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(FileUserDefaultsReadings, ReadOtherTypesLeniently) {
    const QString key = QStringLiteral("key");
    FileUserDefaults defaults;
    // An absent key is left unset, and the readings then give false, 0 and 0 rather than an empty
    // result.
    if (GetParam().value) defaults.setValue(key, *GetParam().value);
    EXPECT_EQ(defaults.boolReading(key), GetParam().asBool);
    EXPECT_EQ(defaults.integerReading(key), GetParam().asInteger);
    EXPECT_EQ(defaults.doubleReading(key), GetParam().asDouble);
}

// Numbers read as true unless zero, and a double is cut toward zero for the integer, -2.75 to -2.
// Text gives up its leading number, so "+12abc" reads 12, while its bool is judged apart: " 0.7 "
// reads 0.7 as a double but false as a bool. Data and lists give zero even when they hold a 1.
const ReadingCase kReadingCases[] = {
    {"Absent", std::nullopt, false, 0, 0},
    {"True", Value(true), true, 1, 1},
    {"False", Value(false), false, 0, 0},
    {"IntegerTwo", Value(qint64(2)), true, 2, 2},
    {"IntegerZero", Value(qint64(0)), false, 0, 0},
    {"DoubleCutTowardZero", Value(-2.75), true, -2, -2.75},
    {"DoubleZero", Value(0.0), false, 0, 0},
    {"TextYes", Value(QStringLiteral("YES")), true, 0, 0},
    {"TextTrue", Value(QStringLiteral("true")), true, 0, 0},
    {"TextNo", Value(QStringLiteral("no")), false, 0, 0},
    {"TextZeros", Value(QStringLiteral("000")), false, 0, 0},
    {"TextNumber", Value(QStringLiteral(" 0.7 ")), false, 0, 0.7},
    {"TextNumberWithTail", Value(QStringLiteral("+12abc")), true, 12, 12},
    {"Data", Value(QByteArray("1")), false, 0, 0},
    {"List", Value(QStringList{QStringLiteral("1")}), false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Readings, FileUserDefaultsReadings, ::testing::ValuesIn(kReadingCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileUserDefaultsTest, RemoveSurvivesReload) {
    {
        // The block has to end before the reload, because the destructor does the writing.
        FileUserDefaults defaults;
        defaults.setString(QStringLiteral("accent"), QStringLiteral("#E8692E"));
        defaults.setString(QStringLiteral("theme"), QStringLiteral("ink"));
        defaults.remove(QStringLiteral("accent"));
        defaults.remove(QStringLiteral("neverStored"));
    }
    const FileUserDefaults reloaded;
    EXPECT_FALSE(reloaded.contains(QStringLiteral("accent")));
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("theme")), QStringLiteral("ink"));
}

TEST_F(FileUserDefaultsTest, BatchAppliesInOrder) {
    // Later entries win and an empty value removes the key: a becomes 1, then 2; b is set, then
    // gone. Applied in another order, b could survive.
    FileUserDefaults(m_home.defaultsFile())
        .write({{QStringLiteral("a"), Value(qint64(1))},
                {QStringLiteral("b"), Value(true)},
                {QStringLiteral("a"), Value(qint64(2))},
                {QStringLiteral("b"), std::nullopt}});
    const FileUserDefaults reloaded;
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("a")), 2);
    EXPECT_FALSE(reloaded.contains(QStringLiteral("b")));
}

TEST_F(FileUserDefaultsTest, KeepsEntriesItCannotReadAcrossWrites) {
    // Each entry but the last fails in its own way: an unknown tag, text under bool, bad base64, a
    // number among strings, a fraction under integer. The file as a whole is still a JSON object,
    // so its good entry stays readable.
    writeAll(m_home.defaultsFile(), R"({
        "future": {"colour": [1, 2, 3]},
        "wrongTag": {"bool": "yes"},
        "badData": {"data": "***"},
        "mixedList": {"stringList": ["a", 1]},
        "fraction": {"integer": 1.5},
        "theme": {"string": "ink"}
    })");
    {
        FileUserDefaults defaults;
        for (const char *key : {"future", "wrongTag", "badData", "mixedList", "fraction"})
            EXPECT_FALSE(defaults.contains(QString::fromLatin1(key))) << key;
        EXPECT_EQ(defaults.keys(), QStringList{QStringLiteral("theme")});
        defaults.setBool(QStringLiteral("strongText"), true);
    }
    // Entries hidden from readers still have to go back out with the next write, nested content
    // included, or a store that does not know a type would erase it.
    const QJsonObject file = QJsonDocument::fromJson(readAll(m_home.defaultsFile())).object();
    EXPECT_EQ(file.value(QStringLiteral("future"))
                  .toObject()
                  .value(QStringLiteral("colour"))
                  .toArray()
                  .size(),
              3);
    EXPECT_TRUE(file.contains(QStringLiteral("wrongTag")));
    EXPECT_TRUE(FileUserDefaults().boolValue(QStringLiteral("strongText")).value_or(false));
}

struct BrokenCase {
    const char *name;
    QByteArray bytes;
};

class FileUserDefaultsBrokenFile : public FileUserDefaultsTest,
                                   public ::testing::WithParamInterface<BrokenCase> {};

// A file without a readable JSON object at its root is given up as a whole. Its bytes move to
// movedAsidePath() unchanged, the usual path becomes free, and the next write makes a new file
// there without touching the moved one.
TEST_P(FileUserDefaultsBrokenFile, StartsEmptyAndMovesTheFileAside) {
    writeAll(m_home.defaultsFile(), GetParam().bytes);
    FileUserDefaults defaults;
    EXPECT_TRUE(defaults.keys().isEmpty());
    ASSERT_FALSE(defaults.movedAsidePath().isEmpty());
    EXPECT_EQ(readAll(defaults.movedAsidePath()), GetParam().bytes);
    EXPECT_FALSE(QFileInfo::exists(m_home.defaultsFile()));

    defaults.setString(QStringLiteral("theme"), QStringLiteral("paper"));
    ASSERT_TRUE(defaults.sync());
    EXPECT_EQ(FileUserDefaults().stringValue(QStringLiteral("theme")), QStringLiteral("paper"));
    EXPECT_EQ(readAll(defaults.movedAsidePath()), GetParam().bytes);
}

const BrokenCase kBrokenCases[] = {
    {"Garbage", QByteArray("not json at all")},
    {"Truncated", QByteArray(R"({"theme": {"string": "ink")")},
    {"Empty", QByteArray()},
    {"TopLevelArray", QByteArray(R"([{"theme": "ink"}])")},
    {"InvalidUtf8", QByteArray("{\"theme\": {\"string\": \"\xff\xfe\"}}")},
};

INSTANTIATE_TEST_SUITE_P(Files, FileUserDefaultsBrokenFile, ::testing::ValuesIn(kBrokenCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileUserDefaultsTest, NeverOverwritesAnEarlierBrokenFile) {
    writeAll(m_home.defaultsFile(), "first broken");
    const QString firstAside = FileUserDefaults().movedAsidePath();
    // Two broken files in quick succession usually get the same stamp, which counts whole seconds,
    // so the second name needs something more to differ; reusing the first would destroy its
    // bytes.
    writeAll(m_home.defaultsFile(), "second broken");
    const QString secondAside = FileUserDefaults().movedAsidePath();

    EXPECT_NE(firstAside, secondAside);
    EXPECT_EQ(readAll(firstAside), "first broken");
    EXPECT_EQ(readAll(secondAside), "second broken");
    EXPECT_EQ(brokenFiles(folder()).size(), 2);
}

TEST_F(FileUserDefaultsTest, TheMovedAsideNameIsStampedInLocalTime) {
    // Fourteen hours ahead of UTC: a UTC stamp names another day.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Pacific/Kiritimati");
    // Makes the C library read TZ again; changing the variable alone may leave the old zone in
    // use.
    tzset();
    const auto wallClock = [] {
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    };
    writeAll(m_home.defaultsFile(), "broken");
    // The clock may pass into the next second around the move, so the stamp is checked against a
    // span, not one time.
    const QString before = wallClock();
    const QString aside = FileUserDefaults().movedAsidePath();
    const QString after = wallClock();
    // Put back before the ASSERT_TRUE below, which returns from the test when it fails and would
    // leave later tests in the wrong zone. A null value means TZ was unset, not empty.
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();

    const QString prefix = m_home.defaultsFile() + QStringLiteral(".broken-");
    ASSERT_TRUE(aside.startsWith(prefix)) << aside.toStdString();
    const QString stamp = aside.mid(prefix.size());
    // Fixed-width digits from year down to second sort as text in the order of time.
    EXPECT_GE(stamp, before) << aside.toStdString();
    EXPECT_LE(stamp, after) << aside.toStdString();
}

TEST_F(FileUserDefaultsTest, UnreadableFileIsMovedAside) {
    // A folder where the file should be cannot be read as one, even by root.
    ASSERT_TRUE(QDir().mkpath(m_home.defaultsFile()));
    FileUserDefaults defaults;
    EXPECT_TRUE(defaults.keys().isEmpty());
    EXPECT_TRUE(QFileInfo(defaults.movedAsidePath()).isDir());
    defaults.setBool(QStringLiteral("showReminders"), false);
    ASSERT_TRUE(defaults.sync());
    EXPECT_EQ(FileUserDefaults().boolValue(QStringLiteral("showReminders")), false);
}

TEST_F(FileUserDefaultsTest, FailedWriteKeepsTheValueInMemory) {
    // A file where the folder should be: the folder cannot be made.
    writeAll(folder(), "in the way");
    FileUserDefaults defaults;
    defaults.setInteger(QStringLiteral("setsSeedVersion"), 2);
    EXPECT_FALSE(defaults.sync());
    EXPECT_FALSE(defaults.lastError().isEmpty());
    // A failed write keeps the change in this instance, so the session goes on with it and a later
    // sync() can try again.
    EXPECT_EQ(defaults.integerValue(QStringLiteral("setsSeedVersion")), 2);
    EXPECT_EQ(readAll(folder()), "in the way");
}

TEST_F(FileUserDefaultsTest, WritesWaitForTheEventLoopAndGoTogether) {
    FileUserDefaults defaults;
    // A slider moving, or the seeding writing its keys one after another.
    for (const double value : {0.1, 0.2, 0.3})
        defaults.setDouble(QStringLiteral("translucency"), value);
    defaults.setString(QStringLiteral("theme"), QStringLiteral("ink"));
    EXPECT_FALSE(QFileInfo::exists(m_home.defaultsFile())) << "no setter waits for the disk";
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("translucency")), 0.3);

    // One pass over the event loop must be enough, so the write may not sit behind a longer delay.
    // It takes the last value, 0.3, and the theme together.
    QCoreApplication::processEvents();
    const FileUserDefaults reloaded;
    EXPECT_EQ(reloaded.doubleValue(QStringLiteral("translucency")), 0.3);
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("theme")), QStringLiteral("ink"));
}

TEST_F(FileUserDefaultsTest, QuitWritesWhatIsPending) {
    // Like the instance a process keeps until it ends, never destroyed before quitting.
    auto defaults = std::make_unique<FileUserDefaults>();
    // quit() does nothing before exec() has started, so both calls are made from inside the loop.
    // With quit() right behind the setter, the change is still pending when quitting begins.
    QTimer::singleShot(0, [&] {
        defaults->setString(QStringLiteral("theme"), QStringLiteral("paper"));
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // The first instance is still alive here, so its destructor cannot have done the write.
    EXPECT_EQ(FileUserDefaults().stringValue(QStringLiteral("theme")), QStringLiteral("paper"));
}

// Two Tarvels of one user, in two sessions on one home folder.
TEST_F(FileUserDefaultsTest, TwoInstancesKeepEachOthersChanges) {
    writeAll(m_home.defaultsFile(), R"({"theme": {"string": "classic"},
                                         "translucency": {"double": 0.5},
                                         "accent": {"string": "#E8692E"}})");
    FileUserDefaults first;
    FileUserDefaults second;
    first.setString(QStringLiteral("theme"), QStringLiteral("ink"));
    first.remove(QStringLiteral("accent"));
    ASSERT_TRUE(first.sync());
    // Only what this instance changed may go into the file. Writing out everything from the
    // starting state would bring back the classic theme and the removed accent.
    second.setDouble(QStringLiteral("translucency"), 0.2);
    ASSERT_TRUE(second.sync());
    first.setBool(QStringLiteral("strongText"), true);
    ASSERT_TRUE(first.sync());

    const FileUserDefaults reloaded;
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("theme")), QStringLiteral("ink"));
    EXPECT_EQ(reloaded.doubleValue(QStringLiteral("translucency")), 0.2);
    EXPECT_FALSE(reloaded.contains(QStringLiteral("accent")));
    EXPECT_EQ(reloaded.boolValue(QStringLiteral("strongText")), true);
    EXPECT_EQ(second.stringValue(QStringLiteral("theme")), QStringLiteral("ink"))
        << "a write reads the other's change back";
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")})
        << "the lock goes with the write";
}

TEST_F(FileUserDefaultsTest, WaitsForAnotherWriterToFinish) {
    writeAll(m_home.defaultsFile(), R"({"theme": {"string": "classic"}})");
    FileUserDefaults defaults;
    // The other writer holds the lock while it reads, merges and writes the file.
    QLockFile other(m_home.defaultsFile() + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    std::thread writer([&] {
        // The store has to keep trying for longer than these 300 ms before it gives up.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Written while the lock is held, so a store that read the file before it had the lock
        // would miss this theme and write classic back.
        writeAll(m_home.defaultsFile(), R"({"theme": {"string": "ink"}})");
        other.unlock();
    });
    defaults.setBool(QStringLiteral("strongText"), true);
    // Kept in a variable and asserted after the join: an ASSERT that returned earlier would
    // destroy a joinable std::thread, which ends the process.
    const bool written = defaults.sync();
    writer.join();
    ASSERT_TRUE(written);
    const FileUserDefaults reloaded;
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("theme")), QStringLiteral("ink"));
    EXPECT_EQ(reloaded.boolValue(QStringLiteral("strongText")), true);
}

TEST_F(FileUserDefaultsTest, NoticesAnInPlaceEditOfTheSameSize) {
    writeAll(m_home.defaultsFile(), R"({"theme": {"string": "ink"}})");
    FileUserDefaults defaults;
    {
        // An editor saving over the file in place: same inode, same size, later time.
        QFile file(m_home.defaultsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(R"({"theme": {"string": "oak"}})");
        // Five seconds ahead, so the time differs even where the file system keeps coarse time
        // stamps; size and inode cannot give the edit away.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                     QFileDevice::FileModificationTime));
    }
    defaults.setBool(QStringLiteral("strongText"), true);
    ASSERT_TRUE(defaults.sync());
    const FileUserDefaults reloaded;
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("theme")), QStringLiteral("oak"));
    EXPECT_EQ(reloaded.boolValue(QStringLiteral("strongText")), true);
}

struct FullDiskCase {
    const char *name;
    rlim_t room; // bytes a file may grow to
};

// googletest finds this by argument-dependent lookup and prints the case name; without it the
// struct would appear as raw bytes.
void PrintTo(const FullDiskCase &c, std::ostream *os) {
    *os << c.name;
}

class FileUserDefaultsFullDisk : public FileUserDefaultsTest,
                                 public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FileUserDefaultsFullDisk, KeepsTheOldFileByteForByte) {
    writeAll(m_home.defaultsFile(), R"({"theme": {"string": "ink"},
                                         "hasLaunchedBefore": {"bool": true}})");
    const QByteArray before = readAll(m_home.defaultsFile());
    FileUserDefaults defaults;
    // 12000 bytes become 16000 characters of base64, well past both limits, while the old file is
    // shorter than 300 bytes.
    const QByteArray sets(12000, 'x');
    defaults.setData(QStringLiteral("calendarSets"), sets);
    {
        // The limit holds only inside this block, so the last sync() has room again.
        FileSizeLimit limit(GetParam().room);
        ASSERT_TRUE(limit.isValid());
        EXPECT_FALSE(defaults.sync());
    }
    EXPECT_FALSE(defaults.lastError().isEmpty());
    // Writing straight over the file would leave it cut short here; the new content must be
    // complete elsewhere before it takes the old one's place.
    EXPECT_EQ(readAll(m_home.defaultsFile()), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")})
        << "no temporary file is left";
    EXPECT_EQ(FileUserDefaults().stringValue(QStringLiteral("theme")), QStringLiteral("ink"))
        << "the next start still reads every preference";

    // No setter is called again: the failed change has to stay pending until a sync() succeeds.
    ASSERT_TRUE(defaults.sync()) << "with room again the change is written";
    EXPECT_EQ(FileUserDefaults().dataValue(QStringLiteral("calendarSets")), sets);
}

const FullDiskCase kFullDiskCases[] = {
    {"CutAfterAFewBytes", 300},
    {"CutAtAPage", 4096},
};

INSTANTIATE_TEST_SUITE_P(Limits, FileUserDefaultsFullDisk, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
