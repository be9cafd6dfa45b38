// The built program started on a Wayland session whose compositor runs no XWayland.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(TarvelWaylandTest, WithoutXWaylandSaysSoAndFails) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test's own session may have an X server or a chosen platform; inherited, these would let
    // the program start normally. XDG_SESSION_TYPE below is then what marks the session as
    // Wayland.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    // Declared after `home`, so on an early return the process is killed before its directories
    // are deleted.
    QProcess tarvel;
    tarvel.setProcessEnvironment(env);
    tarvel.start(QStringLiteral(TARVEL_BINARY_DIR "/src/tarvel"), {});
    ASSERT_TRUE(tarvel.waitForStarted(5000)) << tarvel.errorString().toStdString();
    ASSERT_TRUE(tarvel.waitForFinished(20'000));

    const QString errors = QString::fromLocal8Bit(tarvel.readAllStandardError());
    // An abort counts as a crash exit, and the exit code has a meaning only after a normal one, so
    // both are checked.
    EXPECT_EQ(tarvel.exitStatus(), QProcess::NormalExit) << "no abort, no core dump";
    EXPECT_NE(tarvel.exitCode(), 0);
    // The message has to be the very first thing on standard error; a warning printed ahead of it
    // fails the test.
    EXPECT_TRUE(errors.startsWith(QStringLiteral("Tarvel needs XWayland on Wayland desktops: ")))
        << errors.toStdString();
}

} // namespace
} // namespace tarvel
