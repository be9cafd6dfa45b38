#pragma once

#include <QPointer>

class QWidget;

namespace tarvel {

class CalendarStore;

// The one settings window, created on first use and kept when closed. Its tabs come with
// the settings views; until then it shows an empty page of the settings' size.
class SettingsWindow final {
public:
    [[nodiscard]] static SettingsWindow &shared();

    // Set once at launch, before the first show.
    void setStore(CalendarStore *store) { m_store = store; }
    [[nodiscard]] CalendarStore *store() const { return m_store; }
    [[nodiscard]] QWidget *window() const { return m_window; }

    void show();

private:
    SettingsWindow() = default;

    QPointer<QWidget> m_window;
    CalendarStore *m_store = nullptr;
};

} // namespace tarvel
