/*
 * Opens links and folders and starts the calendar or to-do application. openURL and openFolder
 * check their input and then share openTarget, which uses xdg-open, else gio, else the handler
 * registered for the MIME type. Whatever command is found goes through start, which splits it into
 * program and arguments for the starter. A true result means the program was started, not that it
 * showed the link.
 */
#include "platform/workspace/XdgWorkspace.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tarvel {
namespace {

constexpr auto kCalendarType = u"text/calendar";
// The type to-do applications register for, when one does.
constexpr auto kTodoType = u"text/x-vtodo";

// The name becomes part of a MIME type, so it must begin with a letter and may hold no slash,
// colon or space. "zoommtg" passes; "2do", an empty string and upper case fail, so callers lower
// it first.
bool isSchemeName(const QString &scheme) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9+.\\-]*$"));
    return pattern.match(scheme).hasMatch();
}

} // namespace

XdgWorkspace::XdgWorkspace()
    : XdgWorkspace(
          DesktopApplications(),
          [](const QString &program, const QStringList &arguments) {
              return QProcess::startDetached(program, arguments);
          },
          [](const QString &name) { return QStandardPaths::findExecutable(name); }) {}

XdgWorkspace::XdgWorkspace(DesktopApplications applications, Starter starter,
                           std::function<QString(const QString &)> findExecutable)
    : m_applications(std::move(applications))
    , m_starter(std::move(starter))
    , m_findExecutable(std::move(findExecutable)) {}

bool XdgWorkspace::hasHandler(const QString &scheme) const {
    const QString name = scheme.toLower();
    if (!isSchemeName(name)) return false;
    return m_applications.defaultFor(QStringLiteral("x-scheme-handler/") + name).has_value();
}

bool XdgWorkspace::openURL(const QUrl &url) {
    if (!url.isValid() || !isAllowedScheme(url.scheme())) return false;
    return openTarget(url, QStringLiteral("x-scheme-handler/") + url.scheme().toLower());
}

bool XdgWorkspace::openFolder(const QString &path) {
    const QFileInfo info(path);
    // A missing path fails here just as a plain file does.
    if (!info.isDir()) return false;
    // This goes past openURL, whose scheme check would refuse a file URL.
    return openTarget(QUrl::fromLocalFile(info.absoluteFilePath()),
                      QStringLiteral("inode/directory"));
}

bool XdgWorkspace::openTarget(const QUrl &url, const QString &mimeType) {
    // Fully encoded, the text has no spaces or control characters and, having a scheme,
    // cannot be read as an option.
    const QString text = url.toString(QUrl::FullyEncoded);
    // Only a missing opener leads on to the next one: when xdg-open is found but does not start,
    // the result is false and gio is not tried.
    if (const QString xdgOpen = m_findExecutable(QStringLiteral("xdg-open")); !xdgOpen.isEmpty())
        return start({xdgOpen, text});
    if (const QString gio = m_findExecutable(QStringLiteral("gio")); !gio.isEmpty())
        return start({gio, QStringLiteral("open"), text});
    // No opener installed: start the registered handler ourselves.
    const auto id = m_applications.defaultFor(mimeType);
    if (!id) return false;
    const auto command = m_applications.command(*id, text);
    return command && start(*command);
}

bool XdgWorkspace::launch(Application application) {
    std::optional<QString> id;
    if (application == Application::reminders)
        id = m_applications.defaultFor(QString::fromUtf16(kTodoType));
    // Reminders without a registered to-do application fall back to the calendar's; a calendar
    // request makes only this lookup.
    if (!id) id = m_applications.defaultFor(QString::fromUtf16(kCalendarType));
    if (!id) return false;
    const auto command = m_applications.command(*id);
    return command && start(*command);
}

bool XdgWorkspace::start(const QStringList &command) {
    // front() below needs at least one element.
    if (command.isEmpty()) return false;
    return m_starter(command.front(), command.mid(1));
}

} // namespace tarvel
