/*
 * Checks how PortalAppearance combines the desktop's settings portal, the palette and a
 * compositing check into its answers on darkness, contrast and transparency. FakePortal sits on a
 * private bus under the portal's well-known name and is reached through a second connection, so
 * reads and change signals really cross D-Bus. A test starts the fake before or after the object,
 * builds the object with make, which waits for it to settle, then changes values and waits for the
 * effect. The fake lives in the test's own thread, so it answers only while waitFor runs the event
 * loop.
 */
#include "platform/appearance/PortalAppearance.h"

#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace tarvel {
namespace {

constexpr auto kService = "org.freedesktop.portal.Desktop";
constexpr auto kPath = "/org/freedesktop/portal/desktop";
constexpr auto kGroup = "org.freedesktop.appearance";

// The settings portal's interface as a desktop offers it, with values a test sets.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariantMap values; // key -> value, in the appearance group
    // When false, ReadOne answers as an unknown method, as on a portal that offers only Read.
    bool readOneAvailable = true;

    // Stores the value before signalling, so a read that follows the signal finds the same one. It
    // signals even when nothing changed, which FollowsSettingChanged uses to send repeats.
    void change(const QString &key, const QVariant &value) {
        values[key] = value;
        emit SettingChanged(QString::fromLatin1(kGroup), key, QDBusVariant(value));
    }

public slots:
    QDBusVariant ReadOne(const QString &group, const QString &key) {
        if (!readOneAvailable) {
            // Once an error reply is sent, the slot's return value is not, so the empty variant
            // never reaches the caller.
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return lookUp(group, key);
    }
    // The first version's form: the value wrapped in one more variant.
    QDBusVariant Read(const QString &group, const QString &key) {
        const QDBusVariant inner = lookUp(group, key);
        // For a stored 1, ReadOne sends a variant holding 1, while this sends a variant holding a
        // variant holding 1.
        return QDBusVariant(QVariant::fromValue(inner));
    }

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    QDBusVariant lookUp(const QString &group, const QString &key) {
        if (group != QLatin1String(kGroup) || !values.contains(key)) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(values.value(key));
    }
};

// The condition is tested before any event is handled, so one that already holds returns at once.
// With a condition that is always false it serves as a pause during which signals still arrive.
template <typename Predicate> bool waitFor(Predicate &&done, int milliseconds = 5000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class PortalAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also skips the test body, so a machine without the daemon reports
        // skips, not failures.
        if (!m_bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not be started";
        m_client = m_bus.connect(QStringLiteral("client"));
        ASSERT_TRUE(m_client.isConnected());
    }

    void startPortal(QVariantMap values, bool readOne = true) {
        m_portal.values = std::move(values);
        m_portal.readOneAvailable = readOne;
        m_service = m_bus.connect(QStringLiteral("portal"));
        // The object is exported before the name is taken, because a client may call as soon as it
        // sees the name appear.
        ASSERT_TRUE(m_service.registerObject(QString::fromLatin1(kPath), &m_portal,
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(m_service.registerService(QString::fromLatin1(kService)));
    }

    std::unique_ptr<PortalAppearance> make(PortalAppearance::Checks checks = {}) {
        auto appearance = std::make_unique<PortalAppearance>(m_client, std::move(checks));
        // An expectation rather than an assertion, since the function returns a value. After it,
        // tests can read the initial answers without waiting.
        EXPECT_TRUE(waitFor([&] { return appearance->isSettled(); }));
        return appearance;
    }

    // Declared first, so the bus outlives the connections and the fake that use it.
    test::PrivateBus m_bus;
    QDBusConnection m_client{QString()};
    QDBusConnection m_service{QString()};
    FakePortal m_portal;
};

struct SchemeCase {
    const char *name;
    QVariant colorScheme; // invalid: the portal does not know the key
    bool paletteDark;
    bool readOne;
    bool wantDark;
};

// gtest finds this overload and prints the case's name in place of its raw bytes.
void PrintTo(const SchemeCase &c, std::ostream *out) {
    *out << c.name;
}

// Value 1 means dark and 2 light; anything else leaves the choice to the palette. Where the portal
// should win, the palette says the opposite, so falling back by mistake cannot pass. The string
// "1" sits beside a light palette for the same reason: read as a number it would give dark.
const SchemeCase kSchemes[] = {
    {"PreferDark", QVariant(1u), false, true, true},
    {"PreferLightOverDarkPalette", QVariant(2u), true, true, false},
    {"NoPreferenceUsesPalette", QVariant(0u), true, true, true},
    {"NoPreferenceLightPalette", QVariant(0u), false, true, false},
    {"UnknownKeyUsesPalette", QVariant(), true, true, true},
    {"UnknownValueUsesPalette", QVariant(7u), false, true, false},
    {"WrongTypeUsesPalette", QVariant(QStringLiteral("1")), false, true, false},
    {"FirstVersionPortalDark", QVariant(1u), false, false, true},
};

class PortalAppearanceScheme : public PortalAppearanceTest,
                               public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(PortalAppearanceScheme, ReadsTheColourScheme) {
    const SchemeCase &c = GetParam();
    QVariantMap values;
    // An invalid variant is left out of the map, so the fake answers that the setting was not
    // found.
    if (c.colorScheme.isValid()) values[QStringLiteral("color-scheme")] = c.colorScheme;
    startPortal(values, c.readOne);
    // The first check tells whether the palette is dark, the second whether the desktop
    // composites; the empty one here is not supplied.
    const auto appearance = make({[&] { return c.paletteDark; }, {}});
    EXPECT_EQ(appearance->prefersDark(), c.wantDark);
}

INSTANTIATE_TEST_SUITE_P(Portal, PortalAppearanceScheme, ::testing::ValuesIn(kSchemes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PortalAppearanceTest, NoPortalFallsBackQuietly) {
    const auto appearance = make({[] { return true; }, [] { return true; }});
    EXPECT_TRUE(appearance->prefersDark());
    EXPECT_FALSE(appearance->increaseContrast());
    EXPECT_FALSE(appearance->reduceTransparency());
}

TEST_F(PortalAppearanceTest, NoBusFallsBackQuietly) {
    PortalAppearance appearance(QDBusConnection(QStringLiteral("never-connected")),
                                {[] { return true; }, [] { return false; }});
    // Checked without running the event loop: with no connection there is no reply to wait for, so
    // the object must be settled once constructed. No compositing means reduced transparency.
    EXPECT_TRUE(appearance.isSettled());
    EXPECT_TRUE(appearance.prefersDark());
    EXPECT_TRUE(appearance.reduceTransparency());
}

TEST_F(PortalAppearanceTest, ReadsHighContrast) {
    startPortal({{QStringLiteral("contrast"), 1u}});
    EXPECT_TRUE(make()->increaseContrast());
}

TEST_F(PortalAppearanceTest, FollowsSettingChanged) {
    startPortal({{QStringLiteral("color-scheme"), 2u}, {QStringLiteral("contrast"), 0u}});
    // Settled on light and normal contrast before the counters are connected, so they count later
    // changes only.
    const auto appearance = make();
    int darkChanges = 0;
    int contrastChanges = 0;
    QObject::connect(appearance.get(), &SystemAppearance::prefersDarkChanged,
                     [&] { ++darkChanges; });
    QObject::connect(appearance.get(), &SystemAppearance::increaseContrastChanged,
                     [&] { ++contrastChanges; });

    m_portal.change(QStringLiteral("color-scheme"), 1u);
    ASSERT_TRUE(waitFor([&] { return appearance->prefersDark(); }));
    EXPECT_EQ(darkChanges, 1);

    m_portal.change(QStringLiteral("contrast"), 1u);
    ASSERT_TRUE(waitFor([&] { return appearance->increaseContrast(); }));
    EXPECT_EQ(contrastChanges, 1);

    // The same value again, and another group's key, change nothing.
    m_portal.change(QStringLiteral("color-scheme"), 1u);
    // This asks for light under another group; taken for the real setting it would turn darkness
    // off and raise the count.
    emit m_portal.SettingChanged(QStringLiteral("org.gnome.desktop.interface"),
                                 QStringLiteral("color-scheme"), QDBusVariant(2u));
    m_portal.change(QStringLiteral("color-scheme"), 1u);
    // Gives the three signals time to arrive, as there is no visible effect to wait for.
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(appearance->prefersDark());
    EXPECT_EQ(darkChanges, 1);
}

TEST_F(PortalAppearanceTest, PortalStartingLaterIsRead) {
    const auto appearance = make({[] { return false; }, {}});
    EXPECT_FALSE(appearance->prefersDark());
    // The object has already settled without a portal, so the name's appearance on the bus must
    // lead it to read again.
    startPortal({{QStringLiteral("color-scheme"), 1u}});
    EXPECT_TRUE(waitFor([&] { return appearance->prefersDark(); }));
}

TEST_F(PortalAppearanceTest, PortalGoingAwayLeavesTheFallbacks) {
    startPortal({{QStringLiteral("color-scheme"), 1u}, {QStringLiteral("contrast"), 1u}});
    const auto appearance = make({[] { return false; }, {}});
    ASSERT_TRUE(appearance->prefersDark());
    // Gives up only the name; the connection and the exported object stay, so the loss of the name
    // alone must bring back the fallbacks.
    m_service.unregisterService(QString::fromLatin1(kService));
    EXPECT_TRUE(waitFor([&] { return !appearance->prefersDark(); }));
    EXPECT_FALSE(appearance->increaseContrast());
}

TEST_F(PortalAppearanceTest, CompositingCheckDecidesTransparency) {
    bool compositing = true;
    const auto appearance = make({{}, [&] { return compositing; }});
    // Shortened so that the test sees a poll soon; no signal announces a change of the compositing
    // check.
    appearance->setCompositingPollInterval(std::chrono::milliseconds(20));
    EXPECT_FALSE(appearance->reduceTransparency());
    int changes = 0;
    QObject::connect(appearance.get(), &SystemAppearance::reduceTransparencyChanged,
                     [&] { ++changes; });
    compositing = false;
    ASSERT_TRUE(waitFor([&] { return appearance->reduceTransparency(); }));
    // Leaves room for several more polls at 20 ms, which must not report the unchanged answer
    // again.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(changes, 1);
}

TEST_F(PortalAppearanceTest, RefreshRereadsThePalette) {
    bool paletteDark = false;
    const auto appearance = make({[&] { return paletteDark; }, {}});
    int changes = 0;
    QObject::connect(appearance.get(), &SystemAppearance::prefersDarkChanged, [&] { ++changes; });
    paletteDark = true;
    // Takes effect before it returns, so the next line needs no wait. The second call finds the
    // same palette and must not signal, which keeps the count at 1.
    appearance->refresh();
    EXPECT_TRUE(appearance->prefersDark());
    appearance->refresh();
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace tarvel

#include "PortalAppearanceTest.moc"
