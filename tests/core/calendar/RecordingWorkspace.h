/*
 * Stands in for the desktop: the test fills handlerSchemes first, runs the code, then reads the
 * lists in call order.
 */
#pragma once

#include "platform/workspace/Workspace.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace tarvel {

// Records what would have been opened or launched.
class RecordingWorkspace final : public Workspace {
public:
    QStringList handlerSchemes; // schemes some application handles
    QList<QUrl> opened;
    QList<Application> launched;
    QStringList folders;

    [[nodiscard]] bool hasHandler(const QString &scheme) const override {
        // Matches case exactly, so a test must spell a scheme as the caller asks for it.
        return handlerSchemes.contains(scheme);
    }
    bool openURL(const QUrl &url) override {
        // A refused URL isn't recorded, so opened holds only URLs with allowed schemes.
        if (!isAllowedScheme(url.scheme())) return false;
        opened.append(url);
        return true;
    }
    bool launch(Application application) override {
        launched.append(application);
        return true;
    }
    bool openFolder(const QString &path) override {
        folders.append(path);
        return true;
    }
};

} // namespace tarvel
