#pragma once

#include "views/settings/SettingsServices.h"
#include "views/settings/SettingsView.h"

#include <QPointer>

#include <optional>

class QWidget;

namespace tarvel {

class CalendarStore;

// The settings window, created on first show and kept when closed, so it comes back where
// it was left, on the tab that was shown last unless the opener names one. The program
// has one, owned by its delegate.
class SettingsWindow final {
public:
    SettingsWindow() = default;
    ~SettingsWindow() { reset(); }
    Q_DISABLE_COPY_MOVE(SettingsWindow)

    // Set once at launch, before the first show.
    void setStore(CalendarStore *store) { m_store = store; }
    [[nodiscard]] CalendarStore *store() const { return m_store; }
    void setServices(SettingsServices services) { m_services = std::move(services); }
    [[nodiscard]] QWidget *window() const { return m_window; }
    [[nodiscard]] SettingsView *view() const;

    void show(std::optional<SettingsTab> tab = std::nullopt);
    // Ends the window.
    void reset();

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_view;
    CalendarStore *m_store = nullptr;
    SettingsServices m_services;
};

} // namespace tarvel
