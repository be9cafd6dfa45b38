#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace tarvel::test {

// A desktop of the test's own: an X server (Xvfb), a window manager (openbox), a session
// bus and a real tray host from the distribution, each started and awaited, all ended when
// the session goes. Programs the test starts get its environment; the test sees the screen
// and sends input through its own X connection (XTEST), as a user's would arrive.
class DesktopSession {
public:
    enum class Tray {
        xfcePanel, // hosts StatusNotifierItems (and XEmbed icons)
        tint2,     // hosts XEmbed icons only
    };
    struct Window {
        uint32_t id = 0;
        QRect geometry; // on the screen
    };

    explicit DesktopSession(Tray tray);
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // Empty when everything runs, else what did not start.
    [[nodiscard]] QString start();

    [[nodiscard]] QProcessEnvironment environment() const { return m_environment; }
    [[nodiscard]] QString home() const { return m_home.path(); }
    [[nodiscard]] QDBusConnection bus() const;

    // The screen, or a part of it.
    [[nodiscard]] QImage grab(const QRect &area = {}) const;
    // The tray host's panel: its top-level window's frame on the screen.
    [[nodiscard]] QRect trayPanel() const;
    // The viewable windows of a process (found by _NET_WM_PID) of at least the given size.
    [[nodiscard]] QList<Window> windowsOf(qint64 pid, QSize atLeast = {}) const;

    // Whether another client holds a passive grab of the key with Ctrl+Alt on the root
    // window, as a global shortcut does: the X server refuses us the same grab.
    [[nodiscard]] bool isGrabbedWithCtrlAlt(uint32_t keysym) const;

    void pressKey(uint32_t keysym);
    void releaseKey(uint32_t keysym);
    // Presses the keys in order and lets go of them in reverse.
    void chord(std::initializer_list<uint32_t> keysyms);
    // Printable ASCII, with Shift where the layout needs it.
    void type(const QString &text);
    void click(QPoint at, int button = 1);
    // A physical key by its X key code, whatever the layout types there.
    void pressKeycode(uint8_t code);
    void releaseKeycode(uint8_t code);
    // The keyboard's layouts, as setxkbmap takes them ("ru", "us,ru"); the first is active.
    [[nodiscard]] bool setLayouts(const QString &layouts);

    // The item a process registered with the StatusNotifierWatcher, as "service/path";
    // empty when it has none there.
    [[nodiscard]] QString registeredItemOf(qint64 pid) const;
    // Where the tray draws something new since the grab of its panel given: an icon's
    // box on the screen, or empty.
    [[nodiscard]] QRect newInTray(const QImage &trayBefore) const;
    // The window that has the keyboard.
    [[nodiscard]] uint32_t inputFocus() const;

    // Ends the tray host, or starts one (the same or another kind): empty when it runs
    // and hosts, else what did not start.
    void stopTray();
    [[nodiscard]] QString startTray(Tray tray);

private:
    [[nodiscard]] bool launch(QProcess &process, const QString &program, const QStringList &args);
    [[nodiscard]] uint8_t keycode(uint32_t keysym, bool *shifted) const;
    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0);

    Tray m_tray;
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QString m_busAddress;
    QString m_busName;
    QList<std::shared_ptr<QProcess>> m_processes; // in start order
    std::shared_ptr<QProcess> m_host;             // the tray host, one of m_processes
    xcb_connection_t *m_x = nullptr;
};

// How long a desktop test waits for Tarvel to start (a sanitizer build on a busy machine
// starts slowly) and for each step to show.
inline constexpr int kProgramStartMs = 60'000;
inline constexpr int kProgramStepMs = 20'000;

// The pixels of the colour's hue, however the look lightened or darkened it for contrast.
[[nodiscard]] QList<QPoint> pointsOfHue(const QImage &image, const QColor &color);

// Runs the event loop until the condition holds or the time is up; answers the condition.
bool waitUntil(const std::function<bool()> &condition, int milliseconds);

// The program the desktop tests start: the build's, or the installed one that
// TARVEL_E2E_PROGRAM names.
[[nodiscard]] QString program();
// A moment as an iCalendar UTC time ("20261221T094100Z").
[[nodiscard]] QString icsTime(const QDateTime &moment);

// Every property of a StatusNotifierItem ("service/path"); none when it gives no answer
// within the time.
[[nodiscard]] std::optional<QVariantMap> statusItemProperties(const QDBusConnection &bus,
                                                              const QString &item, int timeoutMs);

} // namespace tarvel::test
