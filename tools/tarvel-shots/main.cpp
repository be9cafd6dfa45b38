// tarvel-shots: draws the panel offscreen into PNG files, over a store folder at a fixed
// moment and zone, in the chosen themes, light and dark.
//   tarvel-shots --root DIR --out DIR [--now ISO] [--tz ZONE] [--locale NAME]
//                [--theme NAME|all] [--mode light|dark|both] [--zones ZONE,...]
//                [--scale N] [--shot NAME]... [--search TEXT]
// Files are named <shot>-<theme>-<mode>.png. Run it with QT_QPA_PLATFORM=offscreen.

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/look/Look.h"
#include "core/settings/AppSettings.h"
#include "models/PanelModel.h"
#include "platform/calendar/FolderStore.h"
#include "platform/calendar/RecordSnapshot.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/shortcuts/GlobalShortcuts.h"
#include "platform/shortcuts/HotKeyName.h"
#include "views/common/ViewLook.h"
#include "views/event/EventDetailPopover.h"
#include "views/event/EventViews.h"
#include "views/panel/PanelView.h"
#include "views/settings/SettingsView.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace tarvel;

namespace {

constexpr int kUsageError = 2;
constexpr int kWriteError = 1;
// Reminders arrive from a worker thread; a store that has none answers at once.
constexpr int kReminderWaitMs = 2000;

// Returns the exit code as well, so main() can print the problem and leave in one statement.
int usage(const QString &problem) {
    std::fprintf(stderr,
                 "tarvel-shots: %s\n"
                 "usage: tarvel-shots --root DIR --out DIR [--now ISO] [--tz ZONE] "
                 "[--locale NAME]\n"
                 "                    [--theme NAME|all] [--mode light|dark|both] "
                 "[--zones ZONE,...]\n"
                 "                    [--scale N] [--shot NAME]... [--search TEXT]\n",
                 qPrintable(problem));
    return kUsageError;
}

// The folder store, with its access state overridden for the access screens' pictures.
class AccessOverride final : public EventStore {
public:
    // With no status this passes reads through to the folder store; with one it plays a store in
    // that state that holds nothing. The store is kept by reference and must outlive this object.
    AccessOverride(FolderStore &store, std::optional<AuthorizationStatus> status)
        : m_store(store)
        , m_status(status) {}

    [[nodiscard]] AuthorizationStatus authorizationStatus(EntityType type) const override {
        return m_status.value_or(m_store.authorizationStatus(type));
    }
    // While a status is forced, the completion is dropped without being called, so the request
    // stays unanswered and the pictured access state does not move on.
    void requestFullAccess(EntityType type, AccessCompletion completion) override {
        // A picture never sets up the user's store.
        if (m_status) return;
        m_store.requestFullAccess(type, std::move(completion));
    }
    // Records in the folder are hidden while a status is forced, so a screen about missing access
    // cannot show data beside it.
    [[nodiscard]] QList<CalendarPtr> calendars(EntityType type) const override {
        return m_status ? QList<CalendarPtr>() : m_store.calendars(type);
    }
    [[nodiscard]] QList<EventPtr> events(const QDateTime &start,
                                         const QDateTime &end) const override {
        return m_status ? QList<EventPtr>() : m_store.events(start, end);
    }
    [[nodiscard]] EventSnapshotPtr snapshot(const QDateTime &start,
                                            const QDateTime &end) const override {
        // Even with nothing to show, the caller gets a real, empty snapshot and not a null
        // pointer.
        return m_status ? std::make_shared<RecordSnapshot>(QList<EventPtr>())
                        : m_store.snapshot(start, end);
    }
    void fetchReminders(const ReminderPredicate &predicate,
                        ReminderCompletion completion) override {
        // The completion runs at once, inside this call, instead of later as with a real fetch.
        if (m_status) return completion(QList<ReminderPtr>());
        m_store.fetchReminders(predicate, std::move(completion));
    }
    [[nodiscard]] EventPtr newEvent() override { return m_store.newEvent(); }
    // Saving and removing fail whether or not a status is forced. The edit form can thus be
    // pictured over a real folder without changing it.
    [[nodiscard]] std::expected<void, StoreError> saveEvent(Event &, Span) override {
        return std::unexpected(readOnly());
    }
    [[nodiscard]] std::expected<void, StoreError> removeEvent(const Event &, Span) override {
        return std::unexpected(readOnly());
    }
    [[nodiscard]] std::expected<void, StoreError> saveReminder(Reminder &) override {
        return std::unexpected(readOnly());
    }
    [[nodiscard]] CalendarPtr defaultCalendarForNewEvents() const override {
        return m_store.defaultCalendarForNewEvents();
    }
    void refreshSourcesIfNecessary() override { m_store.refreshSourcesIfNecessary(); }
    [[nodiscard]] QString folder() const override { return m_store.folder(); }

private:
    static StoreError readOnly() {
        return StoreError{StoreError::Code::readOnly,
                          QStringLiteral("Pictures do not change the store.")};
    }

    FolderStore &m_store;
    std::optional<AuthorizationStatus> m_status;
};

// Length of one round in settle(). With two rounds a call and two calls in draw(), each picture
// takes at least 80 ms.
constexpr int kSettleMs = 20;

// The command line after parse(), which fills the zone, the moment, the themes and the modes in
// every successful case. An empty list of shots stands for the whole table, and the values given
// here hold where an option is left out.
struct Options {
    QString root;
    QString out;
    QDateTime now;
    QTimeZone zone;
    QString locale = QStringLiteral("en_US");
    QList<ThemeID> themes;
    QList<bool> darkModes;
    QStringList zones;
    qreal scale = 1;
    QStringList shots;
    QString search = QStringLiteral("e");
};

// One store, model and panel view in a fixed access state.
struct Scene {
    Scene(const Options &options, std::optional<AuthorizationStatus> access, AppSettings &settings)
        : folder(options.root, options.zone)
        , events(folder, access)
        , clock(options.now)
        , searchText(options.search)
        , calendar(UserCalendar::forLocale(options.zone, options.locale))
        , store(events, settings, clock, calendar)
        , model(store, clock, calendar)
        , view(
              model,
              PanelView::Actions{
                  .close = {},
                  .openPrivacySettings = {},
                  .calendarFolder = {},
                  .showSettings = {},
                  .editSets = {},
                  .appMenu = {},
                  .popUpMenu = {},
                  .openLink = {},
                  .togglePanelKeys = GlobalShortcuts::displayText(HotKeyName::togglePanelDefault),
                  .joinNextCallKeys = GlobalShortcuts::displayText(HotKeyName::joinNextCallDefault),
              }) {
        EventViews::install(view);
    }

    // As the panel opens: access read again, the store reloaded, today selected.
    void open() {
        // Shots with the same access state share a scene, so it may already have been opened and
        // changed by an earlier one; the model is told of the closing before it opens again.
        model.panelClosed();
        store.refreshAccess();
        // The timer caps the wait at two seconds in case no reminders arrive. Both connections are
        // tied to this local loop and end with it.
        QEventLoop wait;
        QTimer::singleShot(kReminderWaitMs, &wait, &QEventLoop::quit);
        // Waits only when reminders can be expected. Without access, or with reminders switched
        // off, the signal might not come, and each opening would cost the full two seconds.
        const bool fetches =
            store.access() == CalendarStore::Access::granted && store.settings().showReminders();
        QObject::connect(&store, &CalendarStore::remindersChanged, &wait, &QEventLoop::quit);
        store.bump();
        // Today is the day of the scene's clock, the moment given by --now, not that of the
        // machine.
        model.selectDate(clock.now());
        if (fetches) wait.exec();
    }

    // Views a picture makes besides the panel, kept as long as the scene.
    std::vector<std::unique_ptr<QWidget>> extras;

    // Members are built in this order, whatever the order in the constructor's list, and each uses
    // earlier ones: the override wraps the folder store, the calendar store reads the override,
    // the model the store, and the view the model. Moving one up would pass on a reference to an
    // object not yet built.
    FolderStore folder;
    AccessOverride events;
    ManualClock clock;
    QString searchText;
    UserCalendar calendar;
    CalendarStore store;
    PanelModel model;
    PanelView view;
};

// A picture: which access state it needs, and what it shows once the panel has opened.
// New pictures (entry preview, search, pop-up, edit form, settings tabs) are one row each.
struct Shot {
    const char *name;
    std::optional<AuthorizationStatus> access; // none: the store's own
    // Runs once per shot, after Scene::open(), and returns the widget to draw. The scene keeps
    // owning it: it is either the panel view or an entry in extras.
    std::function<QWidget &(Scene &)> stage;
    // Drawn in the desktop's own light or dark colours (the settings window) rather than
    // only the theme's.
    bool desktopColors = false;
};

QWidget &panel(Scene &scene) {
    return scene.view;
}

// The pop-up's own opaque background behind its content, as its window draws it.
class PopupBackdrop final : public QWidget {
public:
    explicit PopupBackdrop(QWidget *content) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The backdrop becomes the content's parent and deletes it along with itself, so whoever
        // holds the backdrop need not track the content.
        content->setParent(this);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ViewLook &look = ViewLook::shared();
        painter.setBrush(look.color(Theme::pickBackground));
        painter.setPen(QPen(look.hairlineColor(), 1));
        // A one-pixel line is centred on its path, so the half-pixel inset puts it on whole
        // pixels: in a width of 100 it runs at 0.5 and 99.5. Without the inset its outer half
        // would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// The first event of the agenda in its pop-up, as a double-click opens it; with `edit`, as
// its form.
QWidget &eventPopup(Scene &scene, bool edit) {
    EventPtr event;
    for (const PanelModel::AgendaRow &row : scene.model.allRows()) {
        // Rows without an event, and events the store reports as not editable, are passed over.
        // The plain pop-up follows the same rule as the form, so both pictures can use one event.
        if (row.event() && scene.store.editError(*row.event()) == std::nullopt) {
            // Both IDs are set to the same row before the edit call below, which takes no row
            // itself and relies on this state.
            scene.model.setSelectedRowID(row.id());
            scene.model.setPopoverRowID(row.id());
            event = row.event();
            break;
        }
    }
    // With no fitting event in the agenda the panel itself is drawn, so the run still writes a
    // file under this shot's name.
    if (!event) return scene.view;
    // Comes before the content is built, so the pop-up finds the model already in its editing
    // state.
    if (edit) scene.model.editSelectedInPopover();
    auto *content = new EventDetailPopover(event, scene.model, {});
    // The bare pointer made above is owned from here on: the backdrop adopts it and extras owns
    // the backdrop.
    scene.extras.push_back(std::make_unique<PopupBackdrop>(content));
    return *scene.extras.back();
}

QWidget &settingsTab(Scene &scene, SettingsTab tab) {
    SettingsServices services;
    // The macro must expand to a string literal, because QStringLiteral builds its data at compile
    // time.
    services.version = QStringLiteral(TARVEL_VERSION);
    // A pointer to the scene's own clock, so the tab shows the fixed moment; view and clock live
    // in the same scene.
    services.clock = &scene.clock;
    auto view = std::make_unique<SettingsView>(scene.store, services);
    view->setTab(tab);
    scene.extras.push_back(std::move(view));
    // The local pointer is null after the move, so the reference has to come from the list.
    return *scene.extras.back();
}

QPalette desktopPalette(bool dark) {
    // The light picture uses the style's standard palette as it is. The dark one starts from it
    // and replaces eight roles, so the remaining roles keep their standard colours.
    QPalette palette = QApplication::style()->standardPalette();
    if (!dark) return palette;
    const QColor window(0x2d, 0x2d, 0x30);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xee, 0xee, 0xee);
    for (const auto &[role, color] : {std::pair{QPalette::Window, window},
                                      {QPalette::WindowText, text},
                                      {QPalette::Base, base},
                                      {QPalette::AlternateBase, window},
                                      {QPalette::Text, text},
                                      {QPalette::Button, QColor(0x3c, 0x3c, 0x40)},
                                      {QPalette::ButtonText, text},
                                      {QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99)}})
        palette.setColor(role, color);
    return palette;
}

const QList<Shot> &shots() {
    // Built on the first call, and used both to check the names given with --shot and to run the
    // pictures in this order. The lambdas spell out their return type because they would otherwise
    // return a QWidget by value, which cannot be copied.
    static const QList<Shot> all{
        {"panel", std::nullopt, panel},
        {"help", std::nullopt,
         [](Scene &scene) -> QWidget & {
             scene.model.setShowHelp(true);
             return scene.view;
         }},
        {"entry", std::nullopt,
         [](Scene &scene) -> QWidget & {
             // The entry is begun before its text is set, the order in which a user would do it;
             // the search shot below does the same.
             scene.model.beginNewEntry();
             scene.model.setEntryText(QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h"));
             return scene.view;
         }},
        {"search", std::nullopt,
         [](Scene &scene) -> QWidget & {
             scene.model.beginSearch();
             scene.model.search().setSearchText(scene.searchText);
             return scene.view;
         }},
        {"access-request", AuthorizationStatus::notDetermined, panel},
        {"access-denied", AuthorizationStatus::denied, panel},
        {"popover", std::nullopt,
         [](Scene &scene) -> QWidget & { return eventPopup(scene, false); }},
        {"edit", std::nullopt, [](Scene &scene) -> QWidget & { return eventPopup(scene, true); }},
        {"settings-general", std::nullopt,
         [](Scene &scene) -> QWidget & { return settingsTab(scene, SettingsTab::general); }, true},
        {"settings-appearance", std::nullopt,
         [](Scene &scene) -> QWidget & { return settingsTab(scene, SettingsTab::appearance); },
         true},
        {"settings-sets", std::nullopt,
         [](Scene &scene) -> QWidget & { return settingsTab(scene, SettingsTab::sets); }, true},
    };
    return all;
}

// Lets the views finish what they post to themselves: layout requests, deferred updates,
// timers they start at once (a card that follows the typed text, rows eased into view).
void settle() {
    // The first round can itself post new work, such as a layout request after a deferred update,
    // and the second round picks that up.
    for (int round = 0; round < 2; ++round) {
        QEventLoop loop;
        QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents();
    }
}

// As the view is on screen: shown, laid out at the size it asks for, pending events done.
QImage draw(QWidget &widget, qreal scale) {
    // The size hint is read only after showing and settling, when the layout has taken in its
    // content. The resize then triggers a new layout, which the second settle() lets finish before
    // anything is drawn.
    widget.show();
    settle();
    widget.resize(widget.sizeHint());
    settle();
    // The image has more pixels but the same logical size: at scale 2 a widget of 320 by 400 gives
    // 640 by 800 pixels, and with the ratio set below it still draws in its own coordinates.
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // Window backgrounds are left out of the flags, so spots that no widget paints, like the
    // corners around a pop-up, stay transparent. The empty region stands for the whole widget.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Returns the problem as text, or nothing when the options are complete. Zone, theme and mode are
// first kept as plain text and resolved after the loop, so the order of the flags does not matter.
std::optional<QString> parse(const QStringList &args, Options &options) {
    QString theme = QStringLiteral("all");
    QString mode = QStringLiteral("both");
    QString now;
    QString tz;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &flag = args.at(i);
        // Every option takes a value, and this is checked before the name is. A lone word at the
        // end is thus reported as needing a value even when no such option exists.
        if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value").arg(flag);
        const QString value = args.at(++i);
        if (flag == u"--root")
            options.root = value;
        else if (flag == u"--out")
            options.out = value;
        else if (flag == u"--now")
            now = value;
        else if (flag == u"--tz")
            tz = value;
        else if (flag == u"--locale")
            options.locale = value;
        else if (flag == u"--theme")
            theme = value;
        else if (flag == u"--mode")
            mode = value;
        else if (flag == u"--zones")
            options.zones = value.split(u',', Qt::SkipEmptyParts);
        else if (flag == u"--scale")
            options.scale = value.toDouble();
        else if (flag == u"--shot")
            options.shots.append(value);
        else if (flag == u"--search")
            options.search = value;
        else
            return QStringLiteral("unknown option %1").arg(flag);
    }
    if (options.root.isEmpty() || options.out.isEmpty())
        return QStringLiteral("--root and --out are required");
    // Written as a negated range so that NaN fails too, since all comparisons with it are false.
    // Text that is no number reads as 0 and is refused as well.
    if (!(options.scale >= 1 && options.scale <= 4)) return QStringLiteral("--scale is 1 to 4");

    // The zone must be settled first, because a --now without an offset is read in it below.
    options.zone = tz.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(tz.toUtf8());
    if (!options.zone.isValid()) return QStringLiteral("unknown zone %1").arg(tz);
    options.now =
        now.isEmpty() ? QDateTime::currentDateTime() : QDateTime::fromString(now, Qt::ISODate);
    if (!options.now.isValid()) return QStringLiteral("--now is an ISO 8601 date-time");
    // Keeps the clock reading and changes only its zone: "2026-07-01T09:30" with --tz
    // Europe/Berlin means 9:30 in Berlin, wherever the tool runs.
    if (options.now.timeSpec() == Qt::LocalTime)
        options.now = QDateTime(options.now.date(), options.now.time(), options.zone);

    if (theme == u"all") {
        for (ThemeID id : ThemeIDs::allCases())
            options.themes.append(id);
    } else if (const auto id = ThemeIDs::initRawValue(theme)) {
        options.themes.append(*id);
    } else {
        return QStringLiteral("unknown theme %1").arg(theme);
    }
    if (mode == u"both")
        options.darkModes = {false, true};
    else if (mode == u"light" || mode == u"dark")
        options.darkModes = {mode == u"dark"};
    else
        return QStringLiteral("--mode is light, dark or both");

    // Names are compared with the table before anything is drawn, so a misspelt one ends the run
    // with a message instead of silently giving no picture.
    for (const QString &name : std::as_const(options.shots)) {
        if (std::none_of(shots().begin(), shots().end(),
                         [&](const Shot &shot) { return name == QLatin1String(shot.name); }))
            return QStringLiteral("unknown shot %1").arg(name);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Options options;
    // Read through Qt after the application is made, which by then has taken out its own options
    // such as -platform; parse() would reject those as unknown.
    if (const auto problem = parse(QCoreApplication::arguments(), options)) return usage(*problem);
    if (!QDir().mkpath(options.out))
        return usage(QStringLiteral("cannot make %1").arg(options.out));

    // Preferences of their own, so the user's are neither read nor written.
    QTemporaryDir config;
    // The folder is deleted when main() returns. Everything that uses the file is declared later
    // and so is destroyed before it.
    FileUserDefaults defaults(config.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(defaults);
    // Set even when --zones is absent; the list is then empty and the pictures show no extra
    // clocks.
    settings.setTimeZoneIDs(options.zones);

    // One scene per access state, made when first needed and kept for later shots. The table uses
    // three states: the store's own, not determined and denied.
    std::map<std::optional<AuthorizationStatus>, std::unique_ptr<Scene>> scenes;
    for (const Shot &shot : shots()) {
        // Unwanted shots are skipped before the lookup, so no scene is built for an access state
        // that no chosen shot needs.
        if (!options.shots.isEmpty() && !options.shots.contains(QLatin1String(shot.name))) continue;
        // A reference to the slot in the map: it is null on first use, and the scene assigned
        // below stays there for the following shots.
        std::unique_ptr<Scene> &scene = scenes[shot.access];
        if (!scene) scene = std::make_unique<Scene>(options, shot.access, settings);
        scene->open();
        // Staged once for all themes and modes. The loops below change the look and draw the same
        // widget again, so its content is the same in each picture.
        QWidget &widget = shot.stage(*scene);
        for (ThemeID theme : std::as_const(options.themes)) {
            settings.setTheme(theme);
            for (bool dark : std::as_const(options.darkModes)) {
                // The look is one shared object for all views. It is read from the settings after
                // setTheme() and must be in place before draw(), or the picture would carry the
                // previous theme under the new name.
                ViewLook::shared().setLook(settings.look());
                ViewLook::shared().setDark(dark);
                // Goes to this widget alone, so the desktop colours do not spread to the panel or
                // to pop-ups drawn later.
                if (shot.desktopColors) widget.setPalette(desktopPalette(dark));
                const QString file =
                    QDir(options.out)
                        .filePath(
                            QStringLiteral("%1-%2-%3.png")
                                .arg(QLatin1String(shot.name), ThemeIDs::rawValue(theme),
                                     dark ? QStringLiteral("dark") : QStringLiteral("light")));
                // The first failure ends the run; pictures already written stay in the folder.
                if (!draw(widget, options.scale).save(file)) {
                    std::fprintf(stderr, "tarvel-shots: cannot write %s\n", qPrintable(file));
                    return kWriteError;
                }
                // Printed after the save, so standard output lists just the files that were
                // written.
                std::printf("%s\n", qPrintable(file));
            }
        }
    }
    return 0;
}
