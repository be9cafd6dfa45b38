/*
 * Checks how XdgWorkspace chooses and starts programs for links, folders and the calendar and
 * to-do applications, and how DesktopApplications ranks handlers and expands Exec lines. Fixture
 * tests use config and data directories under a temporary root, and the desktop entries and lists
 * written there are what the look-ups find. No program is really started: one injected function
 * records the program and arguments in m_started, and another decides which executables appear to
 * be installed. The parameterised tests at the end call expandExec() directly, without the
 * fixture.
 */
#include "platform/workspace/XdgWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

struct Started {
    QString program;
    QStringList arguments;
    friend bool operator==(const Started &, const Started &) = default;
};

void PrintTo(const Started &s, std::ostream *os) {
    *os << s.program.toStdString() << " [" << s.arguments.join(u'|').toStdString() << "]";
}

class XdgWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    // Creates missing parent folders and replaces an existing file. The file is closed on return,
    // so a look-up right afterwards sees all the text. A failed assertion leaves only this helper;
    // the test itself runs on.
    void write(const QString &relative, const QByteArray &text) {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The id may contain a subfolder. The exec text goes in unescaped, so callers must write any
    // quoting the desktop entry needs.
    void app(const QString &id, const QByteArray &exec, const QByteArray &mimeTypes = {}) {
        write(QStringLiteral("data/applications/") + id,
              "[Desktop Entry]\nType=Application\nName=App\nExec=" + exec +
                  "\nMimeType=" + mimeTypes + "\n");
    }

    // The "sys" folder is never created by these tests, so look-ups also have to cope with a data
    // directory that does not exist.
    DesktopApplications applications(QStringList desktops = {}) const {
        return DesktopApplications({path(QStringLiteral("config"))},
                                   {path(QStringLiteral("data")), path(QStringLiteral("sys"))},
                                   std::move(desktops));
    }

    // Names not listed resolve to an empty string, meaning not installed. The recording function
    // always reports success, so a false result comes from the workspace's own decision. It
    // captures the fixture, which must outlive the workspace.
    XdgWorkspace workspace(QStringList executables = {}) {
        return XdgWorkspace(
            applications(),
            [this](const QString &program, const QStringList &arguments) {
                m_started.append({program, arguments});
                return true;
            },
            [executables](const QString &name) {
                return executables.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
            });
    }

    QTemporaryDir m_root;
    QList<Started> m_started;
};

TEST_F(XdgWorkspaceTest, ZoomIsPresentWhenSomeApplicationDeclaresItsScheme) {
    EXPECT_FALSE(workspace().hasHandler(QStringLiteral("zoommtg")));
    app(QStringLiteral("Zoom.desktop"), "/opt/zoom/ZoomLauncher %U",
        "application/x-zoom;x-scheme-handler/zoommtg;");
    EXPECT_TRUE(workspace().hasHandler(QStringLiteral("zoommtg")));
    EXPECT_FALSE(workspace().hasHandler(QStringLiteral("zoom mtg")));
}

TEST_F(XdgWorkspaceTest, OpensAllowedLinksAsOneArgument) {
    auto ws = workspace({QStringLiteral("xdg-open")});
    // The space is encoded as %20 while the semicolon and $(...) stay as they are. The link
    // reaches the program as one argument, not as part of a command line.
    EXPECT_TRUE(ws.openURL(QUrl(QStringLiteral("https://zoom.us/j/1?pwd=a b;$(reboot)"))));
    EXPECT_FALSE(ws.openURL(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(ws.openURL(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(ws.openURL(QUrl()));
    // One entry after four calls proves that the refused links never reached the launcher.
    ASSERT_EQ(m_started.size(), 1);
    EXPECT_EQ(m_started.front(),
              (Started{QStringLiteral("/usr/bin/xdg-open"),
                       {QStringLiteral("https://zoom.us/j/1?pwd=a%20b;$(reboot)")}}));
}

TEST_F(XdgWorkspaceTest, FallsBackToGioAndThenToTheHandlerItself) {
    // Without xdg-open, gio is used and needs the extra word "open". The second workspace has
    // neither, so the Exec line of the mailto handler is run with the link in place of %u.
    workspace({QStringLiteral("gio")}).openURL(QUrl(QStringLiteral("mailto:a@example.com")));
    app(QStringLiteral("mail.desktop"), "mailer --compose %u", "x-scheme-handler/mailto;");
    workspace().openURL(QUrl(QStringLiteral("mailto:a@example.com?subject=x y")));
    EXPECT_EQ(m_started,
              (QList<Started>{{QStringLiteral("/usr/bin/gio"),
                               {QStringLiteral("open"), QStringLiteral("mailto:a@example.com")}},
                              {QStringLiteral("mailer"),
                               {QStringLiteral("--compose"),
                                QStringLiteral("mailto:a@example.com?subject=x%20y")}}}));
}

TEST_F(XdgWorkspaceTest, LaunchesTheCalendarAndTodoApplications) {
    auto ws = workspace({QStringLiteral("xdg-open")});
    // No handler exists yet, and having xdg-open does not help, because there is no link or file
    // to hand to it.
    EXPECT_FALSE(ws.launch(Workspace::Application::calendar));

    app(QStringLiteral("org.example.Calendar.desktop"), "example-calendar --gapplication %U",
        "text/calendar;");
    app(QStringLiteral("other-cal.desktop"), "other-cal", "text/calendar;");
    // The first default names an entry that does not exist and has to be skipped. The workspace
    // was built before these files were written, so it must look at the disk again when launching.
    write(QStringLiteral("config/mimeapps.list"),
          "[Default Applications]\ntext/calendar=missing.desktop;org.example.Calendar.desktop;\n");
    EXPECT_TRUE(ws.launch(Workspace::Application::calendar));
    // Nothing handles text/x-vtodo yet, so the calendar application is started instead. That is
    // why it appears twice in the expected list.
    EXPECT_TRUE(ws.launch(Workspace::Application::reminders));

    app(QStringLiteral("tasks.desktop"), "\"/opt/my tasks/tasks\"", "text/x-vtodo;");
    EXPECT_TRUE(ws.launch(Workspace::Application::reminders));

    // With no link to open, %U disappears without leaving an empty argument.
    const Started calendar{QStringLiteral("example-calendar"), {QStringLiteral("--gapplication")}};
    EXPECT_EQ(m_started,
              (QList<Started>{calendar, calendar, {QStringLiteral("/opt/my tasks/tasks"), {}}}));
}

TEST_F(XdgWorkspaceTest, DefaultsFollowTheListOrder) {
    app(QStringLiteral("a.desktop"), "a", "text/calendar;");
    app(QStringLiteral("b.desktop"), "b", "text/calendar;");
    // An entry in a subfolder gets the id "vendor-c.desktop", with a dash for the slash. It
    // declares no types, so only an added association can make it a handler.
    app(QStringLiteral("vendor/c.desktop"), "c");
    EXPECT_EQ(applications().defaultFor(QStringLiteral("text/calendar")), u"a.desktop");

    write(QStringLiteral("data/applications/mimeapps.list"),
          "[Default Applications]\ntext/calendar=b.desktop\n");
    EXPECT_EQ(applications().defaultFor(QStringLiteral("text/calendar")), u"b.desktop");

    // The config list outranks the one in the data directory: it removes b.desktop, which was the
    // default there, and its added association wins over a.desktop.
    write(QStringLiteral("config/mimeapps.list"),
          "[Removed Associations]\ntext/calendar=b.desktop;\n"
          "[Added Associations]\ntext/calendar=vendor-c.desktop;\n");
    EXPECT_EQ(applications().defaultFor(QStringLiteral("text/calendar")), u"vendor-c.desktop");

    // Read only when "gnome" is among the desktops, and then ahead of the plain list in the same
    // directory, so a.desktop beats the added vendor-c.desktop.
    write(QStringLiteral("config/gnome-mimeapps.list"),
          "[Default Applications]\ntext/calendar=a.desktop\n");
    EXPECT_EQ(applications({QStringLiteral("gnome")}).defaultFor(QStringLiteral("text/calendar")),
              u"a.desktop");
}

TEST_F(XdgWorkspaceTest, OpensOnlyExistingFolders) {
    auto ws = workspace({QStringLiteral("xdg-open")});
    EXPECT_FALSE(ws.openFolder(path(QStringLiteral("nowhere"))));
    QDir().mkpath(path(QStringLiteral("calendars")));
    EXPECT_TRUE(ws.openFolder(path(QStringLiteral("calendars"))));
    ASSERT_EQ(m_started.size(), 1);
    // The folder is passed as a file URL, although openURL() refuses such links when they come
    // from a caller.
    EXPECT_EQ(m_started.front().arguments,
              QStringList{QUrl::fromLocalFile(path(QStringLiteral("calendars"))).toString()});
}

// An empty optional in want means the Exec line must be rejected as a whole, which differs from
// expanding to an empty list.
struct ExecCase {
    const char *name;
    const char *exec;
    std::optional<QStringList> want;
};

void PrintTo(const ExecCase &c, std::ostream *os) {
    *os << c.name;
}

// EscapesInQuotes is unescaped twice: \\" first becomes \" as a desktop entry string, then a bare
// quote by the Exec quoting rules, and \\$ ends as $ in the same way. %i grows into two arguments,
// whereas %c is filled in within its argument. The dropped codes %d and %m must not leave empty
// arguments behind.
const ExecCase kExecCases[] = {
    {"Plain", "cal --new-window", QStringList{"cal", "--new-window"}},
    {"UrlIsOneArgument", "cal %u", QStringList{"cal", "https://x.example/a;b"}},
    {"QuotedProgram", R"("/opt/a b/cal" -x)", QStringList{"/opt/a b/cal", "-x"}},
    {"EscapesInQuotes", R"(sh-free "a\\"b\\$c")", QStringList{"sh-free", R"(a"b$c)"}},
    {"PercentAndName", "cal --title=%c 100%%", QStringList{"cal", "--title=Cal", "100%"}},
    {"IconCode", "cal %i", QStringList{"cal", "--icon", "cal-icon"}},
    {"DeprecatedCodesDropped", "cal %d %m", QStringList{"cal"}},
    {"BrokenQuoting", R"(cal "unterminated)", std::nullopt},
};

class XdgWorkspaceExec : public ::testing::TestWithParam<ExecCase> {};

// The same link, name, icon and entry path go into each case. "Plain" shows that a link is not
// appended when the line has no code for it.
TEST_P(XdgWorkspaceExec, ExpandsTheExecLine) {
    EXPECT_EQ(DesktopApplications::expandExec(QString::fromUtf8(GetParam().exec),
                                              QStringLiteral("https://x.example/a;b"),
                                              QStringLiteral("Cal"), QStringLiteral("cal-icon"),
                                              QStringLiteral("/x/cal.desktop")),
              GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(XdgWorkspaceTest, XdgWorkspaceExec, ::testing::ValuesIn(kExecCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
