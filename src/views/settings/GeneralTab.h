#pragma once

#include "core/look/MenuBarStyle.h"
#include "views/settings/SettingsServices.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvel {

class AppSettings;
class TimeZoneEditor;

// The shortcuts, what the status item shows, opening at login, other time zones,
// reminders, and the version with update checks. Every control acts at once.
class GeneralTab final : public QWidget {
    Q_OBJECT
public:
    GeneralTab(AppSettings &settings, const SettingsServices &services, QWidget *parent = nullptr);

    [[nodiscard]] static QString styleCaption(MenuBarStyle style);
    // "1.0.0 (build 42)", "?" for a part that is unknown.
    [[nodiscard]] static QString versionText(const QString &version, const QString &build);
    [[nodiscard]] static QString lastCheckedText(const std::optional<QDateTime> &lastCheck,
                                                 const QDateTime &now);

    // The toggle's change by the user: on failure the error shows under the toggle, which
    // goes back to the login item's real state.
    void setLaunchAtLogin(bool enabled);
    void checkNow();

    // For tests.
    [[nodiscard]] QCheckBox *loginToggle() const { return m_login; }
    [[nodiscard]] QString loginError() const;
    [[nodiscard]] QCheckBox *remindersToggle() const { return m_reminders; }
    [[nodiscard]] QCheckBox *completedToggle() const { return m_completed; }
    [[nodiscard]] QCheckBox *automaticChecksToggle() const { return m_automatic; }
    [[nodiscard]] QButtonGroup *styleGroup() const { return m_styles; }
    [[nodiscard]] QLabel *lastCheckedLabel() const { return m_lastChecked; }
    [[nodiscard]] TimeZoneEditor *timeZoneEditor() const { return m_zones; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void refreshLastChecked();

    AppSettings &m_settings;
    SettingsServices m_services;
    QButtonGroup *m_styles = nullptr;
    QCheckBox *m_login = nullptr;
    QLabel *m_loginError = nullptr;
    TimeZoneEditor *m_zones = nullptr;
    QCheckBox *m_reminders = nullptr;
    QCheckBox *m_completed = nullptr;
    QCheckBox *m_automatic = nullptr;
    QLabel *m_lastChecked = nullptr;
    QPushButton *m_checkNow = nullptr;
};

} // namespace tarvel
