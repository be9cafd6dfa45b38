/*
 * Switches the login item on and off in a temporary config folder and checks the desktop entry
 * this leaves on disk. TempConfigHome has to exist before standard() is called, since the entry's
 * path is expected below it. The tests change state through setEnabled, ask isEnabled, and use
 * readAll and writeFile to look at or plant the file behind the item's back. The last test needs
 * no files and only checks the quoting.
 */
#include "platform/login/AutostartLoginItem.h"

#include "QtTestPrinters.h"
#include "TempConfigHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// A file that can't be opened reads as empty, so callers can't tell it from an empty one.
QString readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// A failed ASSERT leaves only this helper: the test is marked as failed but goes on. The file is
// closed on return, so its bytes are on disk for the next check.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(AutostartLoginItemTest, TurnsOnAndOffInTheUsersAutostartFolder) {
    TempConfigHome home;
    AutostartLoginItem item = AutostartLoginItem::standard();
    EXPECT_EQ(item.entryPath(), home.path() + QStringLiteral("/autostart/tarvel.desktop"));
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.setEnabled(true).has_value());
    EXPECT_TRUE(item.isEnabled());
    const QString text = readAll(item.entryPath());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    // The line breaks on both sides make sure that Exec is a whole line with nothing after the
    // argument.
    EXPECT_TRUE(text.contains(
        QStringLiteral("\nExec=") +
        AutostartLoginItem::execArgument(QCoreApplication::applicationFilePath()) + u'\n'));

    ASSERT_TRUE(item.setEnabled(false).has_value());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    // Turning off what is already off is no failure.
    EXPECT_TRUE(item.setEnabled(false).has_value());
}

TEST(AutostartLoginItemTest, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
    TempConfigHome home;
    AutostartLoginItem item = AutostartLoginItem::standard();
    // writeFile makes no folders, so this one has to be there first.
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/autostart")));
    writeFile(item.entryPath(), "[Desktop Entry]\nType=Application\nExec=tarvel\nHidden=true\n");
    EXPECT_FALSE(item.isEnabled());
    // Opening with WriteOnly empties the file, so Hidden=true is gone and the other key is tested
    // by itself.
    writeFile(item.entryPath(),
              "[Desktop Entry]\nType=Application\nExec=tarvel\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_FALSE(item.isEnabled());
    // Turning it on replaces the switched-off entry.
    ASSERT_TRUE(item.setEnabled(true).has_value());
    EXPECT_TRUE(item.isEnabled());
}

TEST(AutostartLoginItemTest, AFailureIsReportedAndChangesNothing) {
    TempConfigHome home;
    // A file where the folder should be: nothing can be written below it, also as root.
    writeFile(home.path() + QStringLiteral("/autostart"), "not a folder");
    AutostartLoginItem item = AutostartLoginItem::standard();
    const auto result = item.setEnabled(true);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().startsWith(QStringLiteral("Couldn't change the login item: ")))
        << result.error().toStdString();
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(readAll(home.path() + QStringLiteral("/autostart")), QStringLiteral("not a folder"));
}

TEST(AutostartLoginItemTest, ExecQuotesPathsThatWouldSplitOrExpand) {
    struct Case {
        const char *program;
        const char *exec;
    };
    // The C++ literals escape once more: the $ case stands for "/home/a\\$b/tarvel" in the file.
    // Reading the string value gives \$, and removing the quotes gives $.
    const Case cases[] = {
        {"/usr/bin/tarvel", "/usr/bin/tarvel"},
        {"/opt/My Apps/tarvel", "\"/opt/My Apps/tarvel\""},
        // Inside quotes $ and " take a backslash, which the string value doubles.
        {"/home/a$b/tarvel", "\"/home/a\\\\$b/tarvel\""},
        {"/x/\"q\"/tarvel", "\"/x/\\\\\"q\\\\\"/tarvel\""},
        // A percent sign would start a field code.
        {"/x/100%/tarvel", "/x/100%%/tarvel"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AutostartLoginItem::execArgument(QString::fromUtf8(c.program)),
                  QString::fromUtf8(c.exec))
            << c.program;
}

} // namespace
} // namespace tarvel
