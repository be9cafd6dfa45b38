#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tarvel {

class Clock;
class LoginItem;
class Updater;

// What the settings window needs beyond the preferences and the store; the composition
// root fills it in. Optional ones may be empty, and the General tab then says so.
struct SettingsServices {
    Updater *updater = nullptr;
    // A check the user asked for, with its window.
    std::function<void()> checkForUpdates;
    LoginItem *loginItem = nullptr;
    // The shortcut component's recorder for a named shortcut; null when the desktop offers
    // no global shortcuts.
    std::function<QWidget *(const QString &name, QWidget *parent)> makeShortcutRecorder;
    QString version;              // "1.0.0"
    QString build;                // the build's own number
    const Clock *clock = nullptr; // the system clock when null
};

} // namespace tarvel
