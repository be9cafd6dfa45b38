#pragma once

#include <QObject>
#include <QPointer>

namespace tarvel {

class AppSettings;
class SystemAppearance;
class ViewLook;

// Keeps a view look in step with the user's look and the desktop's appearance: the look
// with the accessibility flags applied, and dark for the "dark" mode, or for "auto" while
// the desktop prefers dark.
class LookFeed final : public QObject {
    Q_OBJECT
public:
    LookFeed(AppSettings &settings, const SystemAppearance *appearance, ViewLook &target,
             QObject *parent = nullptr);

    void apply();

private:
    AppSettings &m_settings;
    QPointer<const SystemAppearance> m_appearance;
    QPointer<ViewLook> m_target;
};

} // namespace tarvel
