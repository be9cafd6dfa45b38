#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvel {

// The desktop's installed applications as the XDG desktop-entry and MIME-applications
// specifications describe them: which one handles a MIME type, and how it is started.
class DesktopApplications {
public:
    // Reads the XDG_* directories of the environment.
    DesktopApplications();
    DesktopApplications(QStringList configDirs, QStringList dataDirs, QStringList desktops);

    // The desktop-file id ("org.gnome.Calendar.desktop") of the default application for a
    // MIME type ("text/calendar", "x-scheme-handler/zoommtg"), or none.
    [[nodiscard]] std::optional<QString> defaultFor(const QString &mimeType) const;
    // The program and arguments of an application's Exec line, with `url` (when given) in
    // place of its URL or file field code, as one argument.
    [[nodiscard]] std::optional<QStringList> command(const QString &desktopId,
                                                     const QString &url = {}) const;
    // The installed desktop file of an id, or none.
    [[nodiscard]] std::optional<QString> desktopFile(const QString &desktopId) const;

    // Splits an Exec value into arguments (quoting and escapes of the desktop-entry format)
    // and expands its field codes. None when the quoting is broken.
    [[nodiscard]] static std::optional<QStringList>
    expandExec(const QString &exec, const QString &url, const QString &name, const QString &icon,
               const QString &file);

private:
    [[nodiscard]] QStringList mimeAppsFiles() const;
    [[nodiscard]] bool isInstalled(const QString &desktopId) const;

    QStringList m_configDirs; // most important first
    QStringList m_dataDirs;   // most important first
    QStringList m_desktops;   // lower case, from XDG_CURRENT_DESKTOP
};

} // namespace tarvel
