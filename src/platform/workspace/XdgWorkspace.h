#pragma once

#include "platform/workspace/DesktopApplications.h"
#include "platform/workspace/Workspace.h"

#include <QStringList>

#include <functional>

namespace tarvel {

// The workspace of a freedesktop.org desktop: links go to `xdg-open` (or `gio open`), and
// applications are found through the MIME-applications lists and started from their
// desktop entries. Every program gets its arguments as a list; no shell is involved.
class XdgWorkspace final : public Workspace {
public:
    // Starts a program detached; true when it started.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    XdgWorkspace();
    XdgWorkspace(DesktopApplications applications, Starter starter,
                 std::function<QString(const QString &)> findExecutable);

    [[nodiscard]] bool hasHandler(const QString &scheme) const override;
    bool openURL(const QUrl &url) override;
    bool launch(Application application) override;
    bool openFolder(const QString &path) override;

private:
    bool openTarget(const QUrl &url, const QString &mimeType);
    bool start(const QStringList &command);

    DesktopApplications m_applications;
    Starter m_starter;
    std::function<QString(const QString &)> m_findExecutable;
};

} // namespace tarvel
