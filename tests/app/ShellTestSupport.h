#pragma once

#include "TempStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/shortcuts/ShortcutBackend.h"
#include "platform/statusitem/StatusItem.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>

namespace tarvel::test {

// A status item that records what it was told to show; the tests play the tray host.
class FakeStatusItem final : public StatusItem {
public:
    explicit FakeStatusItem(QObject *parent = nullptr)
        : StatusItem(parent) {}

    QString title;
    std::optional<QColor> titleColour;
    StatusIcon image;
    std::optional<QColor> tint;
    QString toolTip;
    MenuProvider menuProvider;
    QList<StatusMenu> poppedUp;
    QList<QPoint> popUpPoints;
    std::optional<QRect> geometry = QRect(900, 0, 24, 24);
    bool shown = true;
    int titleWrites = 0;
    std::function<void()> onTitle; // runs after each title write

    void setTitle(const QString &text, std::optional<QColor> colour) override {
        title = text;
        titleColour = colour;
        ++titleWrites;
        if (onTitle) onTitle();
    }
    void setImage(const StatusIcon &newImage, std::optional<QColor> newTint) override {
        image = newImage;
        tint = newTint;
    }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenuProvider(MenuProvider provider) override { menuProvider = std::move(provider); }
    void popUpMenu(const StatusMenu &menu, QPoint globalPoint) override {
        poppedUp.append(menu);
        popUpPoints.append(globalPoint);
    }
    [[nodiscard]] std::optional<QRect> buttonGeometry() const override { return geometry; }
    [[nodiscard]] bool isShown() const override { return shown; }

    void click(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Q_EMIT clicked(StatusItemClick{button, modifiers, QPoint(905, 10)});
    }
};

// Global shortcuts that the test presses itself.
class FakeShortcutBackend final : public ShortcutBackend {
public:
    FakeShortcutBackend()
        : ShortcutBackend(nullptr) {}

    QHash<QString, std::optional<QKeyCombination>> bound;

    [[nodiscard]] bool isAvailable() const override { return true; }
    void bind(const QString &name, std::optional<QKeyCombination> keys) override {
        bound.insert(name, keys);
    }
    void press(const QString &name) { Q_EMIT released(name); }
};

// The shell's real parts over temporary folders: a folder store with one writable
// calendar ("acct/work"), user defaults in a file of their own, the preferences over
// them, a fixed clock (Tuesday 10 March 2026, 09:00 in Berlin) and the user's calendar.
struct ShellHarness {
    ShellHarness();

    static constexpr auto kCalendar = "acct/work";

    QTemporaryDir dir;
    TempStore folders;
    FileUserDefaults defaults;
    AppSettings settings;
    ManualClock clock;
    UserCalendar calendar;
    FolderStore eventStore;

    // Writes an event of `minutes` at `start` into the calendar.
    void addEvent(const QString &uid, const QString &title, const QDateTime &start, int minutes,
                  const QByteArray &extraLines = {});
};

// The store's folder watch and queued answers, given time to settle.
void spin(int ms = 50);

} // namespace tarvel::test
