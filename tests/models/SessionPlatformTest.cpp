/*
 * Feeds made-up process environments to two functions: one that may override the Qt platform
 * plugin, and one that may return a message about absent XWayland. Each has its own table of
 * cases, and a parameterised test runs once per row, building the environment from the row's
 * variables and comparing the answer. In both tables XDG_SESSION_TYPE or WAYLAND_DISPLAY marks a
 * Wayland session, DISPLAY marks X, and a QT_QPA_PLATFORM that is set makes the answer empty.
 */
#include "models/SessionPlatform.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvel {
namespace {

struct EnvCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> variables;
    // An empty optional means no override at all, which differs from an override holding empty
    // bytes. A QT_QPA_PLATFORM set to an empty string still counts as a choice, so that row wants
    // nullopt too.
    std::optional<QByteArray> want;
};

class SessionPlatformTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(SessionPlatformTest, PicksXcbOnlyOnAWaylandSessionWithXWaylandAndNoChoice) {
    // Starts empty rather than as a copy of the process's own environment, so the desktop the
    // tests run on cannot change the result.
    QProcessEnvironment environment;
    for (const auto &[key, value] : GetParam().variables)
        environment.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    EXPECT_EQ(SessionPlatform::qpaOverride(environment), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionPlatformTest,
    ::testing::Values(
        EnvCase{"X11Session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, std::nullopt},
        EnvCase{
            "WaylandWithXWayland",
            {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
            QByteArray("xcb")},
        EnvCase{"WaylandDisplayOnly",
                {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}},
                QByteArray("xcb")},
        EnvCase{
            "UserChoseAPlatform",
            {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
            std::nullopt},
        EnvCase{"UserChoseAnEmptyPlatform",
                {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
                std::nullopt},
        EnvCase{"WaylandWithoutXWayland", {{"XDG_SESSION_TYPE", "wayland"}}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct XWaylandCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> variables;
    // An empty DISPLAY counts as no X, so EmptyDisplay wants true. An environment with no
    // variables wants false, because nothing in it marks a Wayland session.
    bool missing;
};

class SessionPlatformXWaylandTest : public ::testing::TestWithParam<XWaylandCase> {};

TEST_P(SessionPlatformXWaylandTest, MissingOnlyOnAWaylandSessionWithoutXAndNoChoice) {
    QProcessEnvironment environment;
    for (const auto &[key, value] : GetParam().variables)
        environment.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    const std::optional<QString> message = SessionPlatform::missingXWayland(environment);
    ASSERT_EQ(message.has_value(), GetParam().missing);
    if (message) {
        EXPECT_TRUE(
            message->startsWith(QStringLiteral("Tarvel needs XWayland on Wayland desktops: ")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionPlatformXWaylandTest,
    ::testing::Values(
        XWaylandCase{"WaylandSessionWithoutX", {{"XDG_SESSION_TYPE", "wayland"}}, true},
        XWaylandCase{"WaylandDisplayWithoutX", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        XWaylandCase{"EmptyDisplay", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ""}}, true},
        XWaylandCase{"WithXWayland", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, false},
        XWaylandCase{"UserChoseAPlatform",
                     {{"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", "wayland"}},
                     false},
        XWaylandCase{"X11Session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false},
        XWaylandCase{"NoSessionAtAll", {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
