#pragma once

#include "views/settings/SettingsServices.h"

#include <QWidget>

class QTabWidget;

namespace tarvel {

class AppearanceTab;
class CalendarSetsTab;
class CalendarStore;
class GeneralTab;

enum class SettingsTab { general, appearance, sets };

// The settings window's content: the General, Appearance and Calendar Sets tabs in a tab
// view of a fixed 520 by 600 points, 4 points below the window's top.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 600;
    static constexpr int kTopPadding = 4;

    SettingsView(CalendarStore &store, const SettingsServices &services, QWidget *parent = nullptr);

    [[nodiscard]] SettingsTab tab() const;
    void setTab(SettingsTab tab);

    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    [[nodiscard]] GeneralTab *general() const { return m_general; }
    [[nodiscard]] AppearanceTab *appearance() const { return m_appearance; }
    [[nodiscard]] CalendarSetsTab *sets() const { return m_sets; }

private:
    QTabWidget *m_tabs = nullptr;
    GeneralTab *m_general = nullptr;
    AppearanceTab *m_appearance = nullptr;
    CalendarSetsTab *m_sets = nullptr;
};

} // namespace tarvel
