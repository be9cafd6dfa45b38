/*
 * Builds a private desktop out of child processes and drives it through one X connection, m_x, and
 * one named D-Bus connection. start() runs first, since it opens both and fills m_environment step
 * by step; every process launched later inherits what the earlier steps put there. Input goes from
 * a keysym through keycode() to fake(), which hands it to the server. Observation goes the other
 * way: collect() lists the window tree, and small helpers query each window for its class,
 * process, state and frame. Failures in start() and startTray() come back as text, with an empty
 * string for success.
 */
#include "DesktopSessionSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

namespace tarvel::test {

namespace {

// Bounds each wait on its own, not the whole start, so a start that fails late may have used it
// several times over.
constexpr int kStartMs = 30'000;
constexpr uint32_t kShift = 0xffe1; // XK_Shift_L

// xcb hands out replies and errors from malloc and leaves freeing them to the caller. A failed
// request gives a null reply, so users of this type test it before reading.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// One panel at the top, its whole width, with a flexible gap and the tray at the right end.
constexpr char kXfcePanel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
)";

// A tray alone, at the top right, on an opaque background.
constexpr char kTint2[] = R"(rounded = 0
border_width = 0
background_color = #404040 100
border_color = #000000 0
panel_items = S
panel_position = top right horizontal
panel_size = 160 32
panel_background_id = 1
systray_padding = 4 2 4
systray_background_id = 1
systray_icon_size = 24
)";

// Creates the missing parent folders first, because opening a file for writing does not. A short
// write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Interns the name even when no client has used it yet (the false argument), so the atom can be
// fetched before the program that will use it is up.
xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The root of the first screen; the whole session works on that one.
xcb_window_t rootOf(xcb_connection_t *c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Every window below the root, depth first.
void collect(xcb_connection_t *c, xcb_window_t window, QList<xcb_window_t> &out) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    // A window may be destroyed between being listed by its parent and being queried here. Its
    // subtree is then skipped and the walk goes on.
    if (!tree) return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // The window goes in before its descendants, so parents precede children. An id in the
        // list may be gone by the time it is used, which the query helpers answer with an empty or
        // false result.
        out.append(children[i]);
        collect(c, children[i], out);
    }
}

// Viewable means that the window and all its ancestors are mapped. A mapped window inside an
// unmapped parent does not count.
bool viewable(xcb_connection_t *c, xcb_window_t window) {
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Size and position come from two requests, because the geometry reply gives x and y relative to
// the parent, which under a window manager may be a frame. Translating the window's own 0,0 to the
// root gives the screen position.
QRect frameOnScreen(xcb_connection_t *c, xcb_window_t window) {
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    const Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootOf(c), 0, 0),
                                        nullptr),
        &std::free);
    if (!geometry || !origin) return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Reads one 32-bit item. The value length is in bytes, so a present property gives 4; a missing
// one or one of another type gives nullopt instead of a stray read.
std::optional<uint32_t> cardinal(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, name, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
}

// The property holds two strings, instance and class, each ended by a NUL. The length is passed
// explicitly so that the array keeps both and the NULs between them. The limit of 256 counts
// 4-byte units, so 1024 bytes.
QByteArray wmClass(xcb_connection_t *c, xcb_window_t window) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, false, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr),
        &std::free);
    if (!reply) return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace

// The condition is tested before the clock, so one that already holds succeeds even with 0
// milliseconds, and one that comes true during the last sleep still counts. Time spent inside the
// condition is not cut short: a blocking call there can overrun the limit. Events are processed
// between tests so that Qt objects of the test keep working meanwhile.
bool waitUntil(const std::function<bool()> &condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

QString program() {
    // A variable set to an empty string counts as unset.
    const QString installed = qEnvironmentVariable("TARVEL_E2E_PROGRAM");
    return installed.isEmpty() ? QStringLiteral(TARVEL_BINARY_DIR "/src/tarvel") : installed;
}

QString icsTime(const QDateTime &moment) {
    // The conversion to UTC comes first because the Z is a quoted literal, not computed: 11:41 at
    // +02:00 is written as 094100Z.
    return moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

DesktopSession::DesktopSession(Tray tray)
    : m_tray(tray) {}

DesktopSession::~DesktopSession() {
    // Both connections close before the servers behind them are ended, so the test never talks to
    // a dying bus or display.
    if (!m_busName.isEmpty()) QDBusConnection::disconnectFromBus(m_busName);
    if (m_x) xcb_disconnect(m_x);
    // Reverse start order: the tray host and window manager go before the bus and the X server
    // they depend on. Each gets 3 seconds to end by itself before it is killed. The temporary
    // folder is a member, so it is removed after this body, when nothing started here writes to it
    // any more.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        QProcess &p = **it;
        if (p.state() == QProcess::NotRunning) continue;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
}

bool DesktopSession::launch(QProcess &process, const QString &program, const QStringList &args) {
    // The environment is copied as it stands now, so whatever the process needs, such as DISPLAY,
    // must have been inserted before.
    process.setProcessEnvironment(m_environment);
    // Output goes to a log in the session's home named after the program, with stderr merged in.
    // Starting the same program again overwrites its earlier log.
    process.setStandardOutputFile(
        m_home.filePath(QFileInfo(program).fileName() + QStringLiteral(".log")));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // Tells that the process exists, not that it is ready to serve; callers that depend on
    // readiness wait for a visible sign of it.
    return process.waitForStarted(kStartMs);
}

QString DesktopSession::start() {
    if (!m_home.isValid()) return QStringLiteral("no temporary folder");
    m_environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"config", "data", "cache", "run"}) {
        const QString path = m_home.filePath(QLatin1String(folder));
        QDir().mkpath(path);
        // Owner-only access is what the XDG rules demand of a runtime folder, and "run" becomes
        // XDG_RUNTIME_DIR below.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_environment.insert(QStringLiteral("HOME"), m_home.path());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         m_home.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                         m_home.filePath(QStringLiteral("cache")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // These would lead the child programs back to the desktop the test itself was started from.
    // The bus address is set again once the private bus has printed its own.
    for (const char *name : {"WAYLAND_DISPLAY", "SESSION_MANAGER", "DESKTOP_SESSION",
                             "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS"})
        m_environment.remove(QLatin1String(name));

    // A display nobody holds.
    int display = 200 + int(QCoreApplication::applicationPid() % 300);
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
        ++display;
    auto xvfb = std::make_shared<QProcess>();
    // Stored before the launch, so the destructor also ends a process whose start-up fails
    // halfway. The other processes follow the same pattern.
    m_processes.append(xvfb);
    if (!launch(*xvfb, QStringLiteral("Xvfb"),
                {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp")}))
        return QStringLiteral("Xvfb did not start");
    const QString name = QStringLiteral(":%1").arg(display);
    if (!waitUntil(
            [&] {
                // xcb_connect returns an object even when it fails, so each failed try must be
                // disconnected before the next. Resetting m_x to null keeps the destructor from
                // closing it twice.
                m_x = xcb_connect(name.toLatin1().constData(), nullptr);
                if (!xcb_connection_has_error(m_x)) return true;
                xcb_disconnect(m_x);
                m_x = nullptr;
                return false;
            },
            kStartMs))
        return QStringLiteral("the X server does not answer");
    // Another server may have taken the number meanwhile: then ours has exited.
    if (xvfb->state() != QProcess::Running) return QStringLiteral("Xvfb exited: display taken?");
    // Set before the bus starts, because services the bus starts on demand inherit the daemon's
    // environment and need the display too.
    m_environment.insert(QStringLiteral("DISPLAY"), name);

    // The session bus with the distribution's service files, so the panel's settings
    // service (xfconfd) starts on demand as on a desktop.
    auto bus = std::make_shared<QProcess>();
    m_processes.append(bus);
    // Not started through launch(), which sends the output to a file: the daemon prints its
    // address on stdout and it has to be read here.
    bus->setProcessEnvironment(m_environment);
    bus->start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
    if (!bus->waitForStarted(kStartMs) || !bus->waitForReadyRead(kStartMs))
        return QStringLiteral("dbus-daemon did not start");
    // Trimming drops the line break, which would otherwise end up in the address and in the
    // connection name.
    m_busAddress = QString::fromUtf8(bus->readLine()).trimmed();
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    // Qt keeps connections by name for the whole process. Putting the address into the name keeps
    // two sessions in one test program apart, and bus() finds the connection again by it.
    m_busName = QStringLiteral("desktop@") + m_busAddress;
    if (!QDBusConnection::connectToBus(m_busAddress, m_busName).isConnected())
        return QStringLiteral("cannot connect to the session bus");

    auto wm = std::make_shared<QProcess>();
    m_processes.append(wm);
    if (!launch(*wm, QStringLiteral("openbox"), {})) return QStringLiteral("openbox did not start");

    return startTray(m_tray);
}

void DesktopSession::stopTray() {
    // Nothing to do when no host was started or it has already ended, so a second call is
    // harmless.
    if (!m_host || m_host->state() == QProcess::NotRunning) return;
    m_host->terminate();
    if (!m_host->waitForFinished(5000)) {
        m_host->kill();
        m_host->waitForFinished(3000);
    }
    // Waits for the old panel's windows to vanish, so that a following startTray() cannot take
    // them for the new panel. m_tray still names the old kind here, which is what trayPanel()
    // looks for.
    waitUntil([&] { return trayPanel().isEmpty(); }, kStartMs);
}

QString DesktopSession::startTray(Tray tray) {
    // Set before anything else because trayPanel(), polled at the end, chooses the window class by
    // it.
    m_tray = tray;
    auto host = std::make_shared<QProcess>();
    m_processes.append(host);
    // Replaces the previous host, so call stopTray() first: it can reach just the one stored here.
    m_host = host;
    if (m_tray == Tray::xfcePanel) {
        // The settings must be on disk before the panel starts and asks for them. The path lies
        // below XDG_CONFIG_HOME, and the file carries the channel's name, by which xfconf finds
        // it.
        if (!writeFile(m_home.filePath(QStringLiteral(
                           "config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml")),
                       kXfcePanel))
            return QStringLiteral("cannot write the panel's settings");
        if (!launch(*host, QStringLiteral("xfce4-panel"), {}))
            return QStringLiteral("xfce4-panel did not start");
        // Its tray registers as the StatusNotifierWatcher's host.
        const bool hosting = waitUntil(
            [&] {
                QDBusMessage get = QDBusMessage::createMethodCall(
                    QStringLiteral("org.kde.StatusNotifierWatcher"),
                    QStringLiteral("/StatusNotifierWatcher"),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
                get << QStringLiteral("org.kde.StatusNotifierWatcher")
                    << QStringLiteral("IsStatusNotifierHostRegistered");
                const QDBusMessage reply = this->bus().call(get, QDBus::Block, 2000);
                // Until the watcher is on the bus the call answers with an error, which counts as
                // "not yet" and is polled again. Properties.Get wraps its value in a variant,
                // hence the unwrapping before toBool().
                return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                       reply.arguments().front().value<QDBusVariant>().variant().toBool();
            },
            kStartMs);
        if (!hosting) return QStringLiteral("the XFCE panel's tray registered no host");
    } else {
        const QString config = m_home.filePath(QStringLiteral("config/tint2/tint2rc"));
        if (!writeFile(config, kTint2)) return QStringLiteral("cannot write tint2's settings");
        if (!launch(*host, QStringLiteral("tint2"), {QStringLiteral("-c"), config}))
            return QStringLiteral("tint2 did not start");
        // Its tray owns the XEmbed selection.
        const xcb_atom_t selection = atom(m_x, "_NET_SYSTEM_TRAY_S0");
        const bool hosting = waitUntil(
            [&] {
                const Reply<xcb_get_selection_owner_reply_t> owner(
                    xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, selection),
                                                  nullptr),
                    &std::free);
                // No owner means that tint2 has not set up its tray yet; a failed request is
                // treated the same way.
                return owner && owner->owner != XCB_NONE;
            },
            kStartMs);
        if (!hosting) return QStringLiteral("tint2's tray took no XEmbed selection");
    }
    // Hosting and being drawn are separate events, so the panel's window is awaited as well. Tests
    // that grab the panel can then rely on a non-empty frame.
    if (!waitUntil([&] { return !trayPanel().isEmpty(); }, kStartMs))
        return QStringLiteral("the tray's panel is not on the screen");
    return {};
}

QDBusConnection DesktopSession::bus() const {
    return QDBusConnection(m_busName);
}

QImage DesktopSession::grab(const QRect &area) const {
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
    const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    // An empty area, the default, stands for the whole screen. Any other is clipped to it, because
    // the server refuses an image request that reaches outside.
    const QRect rect = area.isEmpty() ? whole : area.intersected(whole);
    if (rect.isEmpty()) return {};
    const Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(m_x,
                            xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                          int16_t(rect.x()), int16_t(rect.y()),
                                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
                            nullptr),
        &std::free);
    // The pixel layout assumed below holds for depth 24, the depth Xvfb is started with; other
    // depths give a null image.
    if (!image || image->depth != 24) return {};
    // 24-bit Z pixmaps come as 32-bit pixels in the server's (little-endian) order.
    const QImage view(xcb_get_image_data(image.get()), rect.width(), rect.height(),
                      rect.width() * 4, QImage::Format_RGB32);
    // The view merely borrows the reply's memory, which is freed on return, so the caller needs a
    // deep copy.
    return view.copy();
}

QRect DesktopSession::trayPanel() const {
    const QByteArray wanted =
        m_tray == Tray::xfcePanel ? QByteArray("xfce4-panel") : QByteArray("tint2");
    QList<xcb_window_t> windows;
    collect(m_x, rootOf(m_x), windows);
    QRect best;
    for (xcb_window_t w : windows) {
        // Including the NUL makes the instance name match as a whole: "tint2" fits, a longer name
        // that begins with it does not.
        if (!wmClass(m_x, w).startsWith(wanted + '\0') || !viewable(m_x, w)) continue;
        const QRect frame = frameOnScreen(m_x, w);
        // A host can own several viewable windows; the largest by area is taken as the panel.
        if (frame.width() * frame.height() > best.width() * best.height()) best = frame;
    }
    // A window lower than 16 pixels is not accepted as a panel, so callers go on waiting. Both
    // configurations ask for about 30.
    return best.height() >= 16 ? best : QRect();
}

QList<DesktopSession::Window> DesktopSession::windowsOf(qint64 pid, QSize atLeast) const {
    const xcb_atom_t pidAtom = atom(m_x, "_NET_WM_PID");
    QList<xcb_window_t> windows;
    collect(m_x, rootOf(m_x), windows);
    QList<Window> result;
    for (xcb_window_t w : windows) {
        // An empty optional differs from every number, so windows without the property drop out
        // here too.
        if (cardinal(m_x, w, pidAtom) != uint32_t(pid) || !viewable(m_x, w)) continue;
        const QRect frame = frameOnScreen(m_x, w);
        // A default QSize is -1 by -1, so without a given size no window is too small.
        if (frame.width() >= atLeast.width() && frame.height() >= atLeast.height())
            result.append({w, frame});
    }
    return result;
}

uint8_t DesktopSession::keycode(uint32_t keysym, bool *shifted) const {
    // The key table is fetched anew on each call, so a layout changed by setLayouts() is seen by
    // the next key.
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_x);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    // Several keys may carry the keysym, and the first is used. No match gives a null list and
    // code 0, which is no valid key code.
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    // Column 0 is what the key types without Shift. For "A" it holds "a", so Shift is needed; for
    // "a" it is the same and Shift stays up.
    if (shifted) *shifted = code != 0 && xcb_key_symbols_get_keysym(symbols, code, 0) != keysym;
    xcb_key_symbols_free(symbols);
    return code;
}

void DesktopSession::fake(uint8_t type, uint8_t detail, int16_t x, int16_t y) {
    // Motion needs the window its coordinates refer to; key and button events ignore it. With
    // detail 0 a motion is absolute, so x and y are screen positions.
    const xcb_window_t root = type == XCB_MOTION_NOTIFY ? rootOf(m_x) : xcb_window_t(XCB_NONE);
    xcb_test_fake_input(m_x, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
    // xcb queues requests, and without the flush the event might not reach the server until some
    // later call.
    xcb_flush(m_x);
}

bool DesktopSession::isGrabbedWithCtrlAlt(uint32_t keysym) const {
    const uint8_t code = keycode(keysym, nullptr);
    const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(m_x, xcb_grab_key_checked(m_x, 1, rootOf(m_x), modifiers, code,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &std::free);
    // Access is the error for a combination that another client holds. Other errors say nothing
    // about a grab and answer false.
    if (error) return error->error_code == XCB_ACCESS;
    // The trial grab succeeded, so it is given back at once; otherwise this connection would take
    // the key from the program under test and block its own grab.
    xcb_ungrab_key(m_x, code, rootOf(m_x), modifiers);
    xcb_flush(m_x);
    return false;
}

// Presses the key that carries the keysym, without adding Shift: "A" and "a" press the same key.
// For text use type().
void DesktopSession::pressKey(uint32_t keysym) {
    fake(XCB_KEY_PRESS, keycode(keysym, nullptr));
}

void DesktopSession::releaseKey(uint32_t keysym) {
    fake(XCB_KEY_RELEASE, keycode(keysym, nullptr));
}

void DesktopSession::chord(std::initializer_list<uint32_t> keysyms) {
    // The keys stay down while the following ones are pressed, so modifiers must come first in the
    // list.
    for (uint32_t k : keysyms)
        pressKey(k);
    for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
        releaseKey(*it);
}

void DesktopSession::type(const QString &text) {
    for (const QChar ch : text) {
        bool shifted = false;
        // Keysyms for printable ASCII equal the character codes ("A" is 0x41 in both), so the
        // character can be looked up directly.
        const uint8_t code = keycode(ch.unicode(), &shifted);
        // Shift is held around its one character: "Ab" gives Shift down, A down and up, Shift up,
        // then B down and up.
        if (shifted) fake(XCB_KEY_PRESS, keycode(kShift, nullptr));
        fake(XCB_KEY_PRESS, code);
        fake(XCB_KEY_RELEASE, code);
        if (shifted) fake(XCB_KEY_RELEASE, keycode(kShift, nullptr));
        // A person's pace; the field takes every key either way.
        QThread::msleep(15);
    }
}

void DesktopSession::pressKeycode(uint8_t code) {
    fake(XCB_KEY_PRESS, code);
}

void DesktopSession::releaseKeycode(uint8_t code) {
    fake(XCB_KEY_RELEASE, code);
}

bool DesktopSession::setLayouts(const QString &layouts) {
    QProcess setxkbmap;
    // The session's environment carries DISPLAY, so the private server's layout changes and not
    // that of the user's desktop.
    setxkbmap.setProcessEnvironment(m_environment);
    setxkbmap.start(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts});
    // Waits for the tool to exit, so keys sent afterwards are looked up in the new layout. False
    // also covers a tool that cannot be started.
    return setxkbmap.waitForFinished(kStartMs) && setxkbmap.exitCode() == 0;
}

void DesktopSession::click(QPoint at, int button) {
    // The pointer moves first because a button event goes to the window under it. The point is in
    // screen coordinates, as windowsOf() and newInTray() report them.
    fake(XCB_MOTION_NOTIFY, 0, int16_t(at.x()), int16_t(at.y()));
    fake(XCB_BUTTON_PRESS, uint8_t(button));
    fake(XCB_BUTTON_RELEASE, uint8_t(button));
}

QString DesktopSession::registeredItemOf(qint64 pid) const {
    QDBusConnection bus = this->bus();
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    for (const QString &entry :
         reply.arguments().front().value<QDBusVariant>().variant().toStringList()) {
        // The service ends at the first slash: ":1.42/StatusNotifierItem" gives ":1.42". An entry
        // without a slash is taken whole, since left(-1) returns the full string.
        const QString service = entry.left(entry.indexOf(u'/'));
        // The watcher does not tell who registered an item, so the bus is asked for the process
        // behind each service. A service that has left the bus yields 0 and matches no real
        // process.
        if (bus.interface()->servicePid(service).value() == uint(pid)) return entry;
    }
    return {};
}

std::optional<QVariantMap> statusItemProperties(const QDBusConnection &bus, const QString &item,
                                                int timeoutMs) {
    // Without a slash the whole item is the service and the customary path is used. With one,
    // mid() keeps the slash, as an object path must begin with it.
    const qsizetype slash = item.indexOf(u'/');
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        item.left(slash), slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    getAll << QStringLiteral("org.kde.StatusNotifierItem");
    const QDBusMessage reply = bus.call(getAll, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariantMap properties;
    // The map arrives as a still marshalled QDBusArgument and has to be streamed out; converting
    // the variant directly would not fill it.
    reply.arguments().front().value<QDBusArgument>() >> properties;
    return properties;
}

uint32_t DesktopSession::inputFocus() const {
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr), &std::free);
    // Besides window ids the server may report 0 for no focus or 1 for focus following the
    // pointer. A failed request also gives 0.
    return focus ? focus->focus : 0;
}

// Points come row by row in the image's own coordinates, so add the grabbed area's corner before
// clicking one. The colour needs a hue of its own; for greys Qt reports -1.
QList<QPoint> pointsOfHue(const QImage &image, const QColor &color) {
    QList<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y).toHsv();
            const int hueDistance = qAbs(c.hue() - color.hsvHue());
            // Washed-out and dark pixels are left out, as their hue means little. Hue is a circle,
            // so the shorter way round counts: 350 and 5 lie 345 apart one way but 15 the other,
            // which is within 20.
            if (c.hsvSaturation() > 120 && c.value() > 60 &&
                qMin(hueDistance, 360 - hueDistance) < 20)
                points.append(QPoint(x, y));
        }
    return points;
}

QRect DesktopSession::newInTray(const QImage &trayBefore) const {
    const QRect tray = trayPanel();
    const QImage now = grab(tray);
    // The earlier image must be a grab of trayPanel(). If the panel has been resized since,
    // positions no longer correspond and no comparison is made.
    if (now.size() != trayBefore.size()) return {};
    QRect box;
    int count = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (now.pixel(x, y) != trayBefore.pixel(x, y)) {
                ++count;
                // Uniting with an empty rectangle gives the pixel itself, so the box starts at the
                // first changed pixel and grows to enclose the rest.
                box |= QRect(x, y, 1, 1);
            }
    // An icon of a few hundred pixels, not a repainted panel.
    if (count < 40 || box.width() > 64) return {};
    // The box was measured inside the panel's image. With the panel at 1120,0 a box at 130,4 lands
    // at 1250,4 on the screen, ready for click().
    return box.translated(tray.topLeft());
}

} // namespace tarvel::test
