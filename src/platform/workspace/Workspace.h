#pragma once

#include <QString>
#include <QUrl>

namespace tarvel {

// The desktop's applications and URL handlers.
class Workspace {
public:
    enum class Application { calendar, reminders };

    virtual ~Workspace() = default;

    // Whether some application opens links of this scheme ("zoommtg").
    [[nodiscard]] virtual bool hasHandler(const QString &scheme) const = 0;
    // Opens a link with the desktop's handler. Links of any scheme `isAllowedScheme`
    // refuses are not opened. False when nothing was started.
    virtual bool openURL(const QUrl &url) = 0;
    // Launches (or raises) the desktop's calendar or to-do application.
    virtual bool launch(Application application) = 0;
    // Shows a local folder in the file manager.
    virtual bool openFolder(const QString &path) = 0;

    // Outside text decides which link is opened, never what kind of thing runs: only web
    // and mail links and the meeting schemes Tarvel builds itself.
    [[nodiscard]] static bool isAllowedScheme(const QString &scheme);
};

} // namespace tarvel
