/*
 * Answers whether the desktop prefers dark colours, more contrast or less transparency, from the
 * settings portal on D-Bus and from caller-supplied checks. Portal values arrive through
 * asynchronous reads and through change signals, and both paths end in setPortalValue. The palette
 * check decides on dark only while the portal states no preference, and the compositing check
 * alone decides on transparency. After construction, state changes run inside update, which
 * compares the public answers before and after and emits signals only for those that differ.
 */
#include "platform/appearance/PortalAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMetaType>

namespace tarvel {

namespace {

constexpr auto kService = "org.freedesktop.portal.Desktop";
constexpr auto kPath = "/org/freedesktop/portal/desktop";
constexpr auto kInterface = "org.freedesktop.portal.Settings";
constexpr auto kAppearanceGroup = "org.freedesktop.appearance";
constexpr auto kColorSchemeKey = "color-scheme";
constexpr auto kContrastKey = "contrast";
// ReadOne came with version 2 of the interface; Read wraps its answer in a second variant.
constexpr auto kReadOne = "ReadOne";
constexpr auto kLegacyRead = "Read";
// Only this error leads to a retry with the older method; other errors count as no preference.
constexpr auto kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";

// The values the portal defines; anything else counts as no preference.
constexpr uint kPreferDark = 1;
constexpr uint kPreferLight = 2;
constexpr uint kHighContrast = 1;

// An unsigned value inside any number of variant wrappings; none for another type.
std::optional<uint> unsignedValue(QVariant value) {
    // An answer from Read arrives as a variant in a variant, so one fixed unwrapping step would
    // not reach the number.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toUInt();
    case QMetaType::Int:
    case QMetaType::Short:
        // A negative number would turn into a large unsigned one, so it is treated as no value.
        if (value.toInt() >= 0) return value.toUInt();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

PortalAppearance::PortalAppearance(Checks checks, QObject *parent)
    : PortalAppearance(QDBusConnection::sessionBus(), std::move(checks), parent) {}

PortalAppearance::PortalAppearance(const QDBusConnection &bus, Checks checks, QObject *parent)
    : SystemAppearance(parent)
    , m_bus(bus)
    , m_checks(std::move(checks)) {
    // These first values are assigned without update, so construction emits no change signals for
    // them. A missing palette check means light, and a missing compositing check means
    // transparency is not reduced.
    m_paletteDark = m_checks.paletteIsDark ? m_checks.paletteIsDark() : false;
    m_compositing = m_checks.compositing ? m_checks.compositing() : true;
    if (m_checks.compositing) {
        m_compositingPoll.setInterval(kCompositingPollInterval);
        connect(&m_compositingPoll, &QTimer::timeout, this, &PortalAppearance::refresh);
        m_compositingPoll.start();
    }
    // Without a bus connection the two checks remain the only sources, and the poll started above
    // still runs.
    if (!m_bus.isConnected()) return;
    // Subscribing before readAll means that a change made while the reads are under way is also
    // reported. SLOT names the method as text, so renaming onSettingChanged or changing its
    // parameters still compiles but stops delivery.
    m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                  QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // A portal that starts (or restarts) later is read again; one that goes away leaves
    // the fallbacks.
    m_serviceWatcher = new QDBusServiceWatcher(QString::fromLatin1(kService), m_bus,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this,
            &PortalAppearance::readAll);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // Clearing both values in one update compares the answers once, after the fallbacks are
        // back in force.
        update([this] {
            m_colorScheme.reset();
            m_contrast.reset();
        });
    });
    readAll();
}

bool PortalAppearance::prefersDark() const {
    // An empty optional equals neither constant, so a missing value and a value such as 0 both
    // fall through to the palette.
    if (m_colorScheme == kPreferDark) return true;
    if (m_colorScheme == kPreferLight) return false;
    return m_paletteDark;
}

bool PortalAppearance::increaseContrast() const {
    return m_contrast == kHighContrast;
}

bool PortalAppearance::reduceTransparency() const {
    return !m_compositing;
}

void PortalAppearance::refresh() {
    // The poll timer calls this as well, so the palette is checked again along with compositing.
    update([this] {
        if (m_checks.paletteIsDark) m_paletteDark = m_checks.paletteIsDark();
        if (m_checks.compositing) m_compositing = m_checks.compositing();
    });
}

void PortalAppearance::setCompositingPollInterval(std::chrono::milliseconds interval) {
    // An interval of zero would make QTimer fire on every pass of the event loop, so zero and
    // below switch polling off.
    if (interval.count() <= 0) {
        m_compositingPoll.stop();
        return;
    }
    m_compositingPoll.setInterval(interval);
    // Without a compositing check the interval is stored but the timer stays off.
    if (m_checks.compositing) m_compositingPoll.start();
}

void PortalAppearance::readAll() {
    read(Key::colorScheme, false);
    read(Key::contrast, false);
}

void PortalAppearance::read(Key key, bool legacyMethod) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QString::fromLatin1(legacyMethod ? kLegacyRead : kReadOne));
    message << QString::fromLatin1(kAppearanceGroup)
            << QString::fromLatin1(key == Key::colorScheme ? kColorSchemeKey : kContrastKey);
    // Counts calls still in flight, and onReadFinished takes one off for each reply. Both reads of
    // readAll are counted before either reply is handled, so the first reply cannot bring the
    // count to zero early.
    ++m_pendingReads;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key, legacyMethod](QDBusPendingCallWatcher *call) {
                onReadFinished(call, key, legacyMethod);
            });
}

void PortalAppearance::onReadFinished(QDBusPendingCallWatcher *call, Key key, bool legacyMethod) {
    // The watcher is still emitting finished here, so it is deleted later from the event loop.
    call->deleteLater();
    --m_pendingReads;
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError() && !legacyMethod && reply.error().name() == QLatin1String(kUnknownMethod)) {
        // The retry raises the count again before returning, so settled waits for its answer: with
        // two reads pending, the count goes 2, 1, 2. Passing true prevents a second retry.
        read(key, true);
        return;
    }
    // A key the portal does not know, or no portal at all, is no preference.
    setPortalValue(key, reply.isError() ? std::nullopt
                                        : unsignedValue(QVariant::fromValue(reply.value())));
    if (m_pendingReads == 0) emit settled();
}

void PortalAppearance::onSettingChanged(const QString &group, const QString &key,
                                        const QDBusVariant &value) {
    // The portal sends this signal for settings of other groups too.
    if (group != QLatin1String(kAppearanceGroup)) return;
    if (key == QLatin1String(kColorSchemeKey))
        setPortalValue(Key::colorScheme, unsignedValue(QVariant::fromValue(value)));
    else if (key == QLatin1String(kContrastKey))
        setPortalValue(Key::contrast, unsignedValue(QVariant::fromValue(value)));
}

void PortalAppearance::setPortalValue(Key key, std::optional<uint> value) {
    update([&] { (key == Key::colorScheme ? m_colorScheme : m_contrast) = value; });
}

// The change must do its work before it returns, since the answers are compared straight
// afterwards. Signals go out only after the whole change, so a receiver that calls the getters
// sees the new state. A portal value that moves from none to light over a light palette emits
// nothing.
template <typename Change> void PortalAppearance::update(Change &&change) {
    const bool dark = prefersDark();
    const bool contrast = increaseContrast();
    const bool reduce = reduceTransparency();
    change();
    if (dark != prefersDark()) emit prefersDarkChanged();
    if (contrast != increaseContrast()) emit increaseContrastChanged();
    if (reduce != reduceTransparency()) emit reduceTransparencyChanged();
}

} // namespace tarvel
