/*
 * Builds the settings page once, section by section, and from then on only changes the state of
 * its widgets. A click goes straight to the settings, the updater or the login item; change
 * signals from the settings and the updater come back through refresh() and refreshLastChecked(),
 * which copy the stored values into the controls. The handlers listen to `clicked`, which Qt does
 * not emit for setChecked(), so this return trip cannot loop. No signal is connected for the login
 * item, so its box is read again on each show and after a failed change. Where a service is
 * absent, its control is disabled or a note takes its place.
 */
#include "views/settings/GeneralTab.h"

#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "core/text/DateText.h"
#include "models/Updater.h"
#include "platform/login/LoginItem.h"
#include "platform/shortcuts/HotKeyName.h"
#include "views/settings/SettingsStyle.h"
#include "views/settings/TimeZoneEditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvel {

using SettingsStyle::Level;

namespace {

// The new layout has no owner until addLayout() hands it to `rows`. The caller fills it
// afterwards, and what it adds becomes a child of the widget that `rows` lays out.
QHBoxLayout *row(QVBoxLayout *rows) {
    auto *layout = new QHBoxLayout;
    layout->setSpacing(8);
    rows->addLayout(layout);
    return layout;
}

// Check box and radio texts take "&" as a mnemonic.
QString escaped(QString text) {
    // "A & B" becomes "A && B", which Qt draws as "A & B". The parameter is a copy, so replacing
    // in place leaves the caller's string alone.
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

// The services struct is copied, so the caller's may go away, but `settings` and the objects
// behind the struct's raw pointers must outlive this tab.
GeneralTab::GeneralTab(AppSettings &settings, const SettingsServices &services, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_services(services) {
    // The same fallback as in refreshLastChecked(), so the time zones and the "Last checked" line
    // go by one clock.
    const Clock &clock = m_services.clock ? *m_services.clock : Clock::system();
    const auto [body, column] = SettingsStyle::scrollingPage(this);

    // 1. Shortcuts.
    SettingsStyle::Section shortcuts =
        SettingsStyle::section(QStringLiteral("Keyboard shortcuts (work from any app)"), {}, body);
    // Each pair holds the title shown in the row and the shortcut's name handed to the recorder
    // factory.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("Open / close panel:"), HotKeyName::togglePanel},
        {QStringLiteral("Join next call:"), HotKeyName::joinNextCall},
    };
    for (const auto &[title, name] : names) {
        QHBoxLayout *line = row(shortcuts.rows);
        line->addWidget(SettingsStyle::label(title, body), 0, Qt::AlignTop);
        line->addStretch();
        // Null comes about in two ways, an empty factory or a factory that returns null, and both
        // end in the note below. The test comes first because calling an empty std::function
        // throws.
        QWidget *recorder =
            m_services.makeShortcutRecorder ? m_services.makeShortcutRecorder(name, body) : nullptr;
        if (recorder)
            line->addWidget(recorder);
        else
            line->addWidget(SettingsStyle::label(QStringLiteral("Not available on this desktop"),
                                                 body, Level::secondary));
    }
    column->addWidget(shortcuts.widget);

    // 2. Status item.
    SettingsStyle::Section statusItem =
        SettingsStyle::section(QStringLiteral("Status item"), {}, body);
    QHBoxLayout *showRow = row(statusItem.rows);
    showRow->addWidget(SettingsStyle::label(QStringLiteral("Show"), body), 0, Qt::AlignTop);
    auto *options = new QVBoxLayout;
    options->setSpacing(6);
    m_styles = new QButtonGroup(this);
    // A button's id is its style's position in allCases(), 0 for the first. refresh() counts the
    // same way to find the button again, so both loops must walk the same list in the same order.
    int styleIndex = 0;
    for (const MenuBarStyle style : MenuBarStyles::allCases()) {
        auto *option = new QVBoxLayout;
        option->setSpacing(1);
        auto *radio = new QRadioButton(escaped(MenuBarStyles::title(style)), body);
        m_styles->addButton(radio, styleIndex++);
        option->addWidget(radio);
        QLabel *caption = SettingsStyle::label(styleCaption(style), body, Level::secondary, true);
        caption->setWordWrap(true);
        // The left margin sets the caption in from the radio button's edge, so it reads as
        // belonging to the option above it.
        caption->setContentsMargins(22, 0, 0, 0);
        option->addWidget(caption);
        options->addLayout(option);
        // `style` is captured by value because the loop variable is gone by the time of a click.
        // Clicking the option already chosen calls the setter again with the same value.
        connect(radio, &QRadioButton::clicked, this,
                [this, style] { m_settings.setMenuBarStyle(style); });
    }
    showRow->addLayout(options, 1);
    column->addWidget(statusItem.widget);

    // 3. Login.
    SettingsStyle::Section startup = SettingsStyle::section(QStringLiteral("Startup"), {}, body);
    m_login = new QCheckBox(QStringLiteral("Open at login"), body);
    // Without a login item the test stops before the call, and the box stays unticked and
    // disabled.
    m_login->setChecked(m_services.loginItem && m_services.loginItem->isEnabled());
    m_login->setEnabled(m_services.loginItem != nullptr);
    connect(m_login, &QCheckBox::clicked, this, &GeneralTab::setLaunchAtLogin);
    startup.rows->addWidget(m_login);
    // Made empty and kept hidden until setLaunchAtLogin() has an error to show.
    m_loginError = SettingsStyle::label(QString(), body, Level::primary, true);
    m_loginError->setWordWrap(true);
    // On the section's box a label would draw in the box's text colour, not its own.
    m_loginError->setForegroundRole(QPalette::WindowText);
    // The first run happens inside this call, so m_loginError must exist by now. The tab's palette
    // is watched and only the label's is changed; the label's own palette event does not reach the
    // tab's filter, so restyling does not set itself off again.
    SettingsStyle::followPalette(this, [this] {
        QPalette palette = m_loginError->palette();
        palette.setColor(QPalette::WindowText, SettingsStyle::errorColor(this->palette()));
        m_loginError->setPalette(palette);
    });
    // loginError() takes the hidden flag to mean that there is no error, so the flag has to be set
    // from the start.
    m_loginError->hide();
    startup.rows->addWidget(m_loginError);
    column->addWidget(startup.widget);

    // 4. Other time zones.
    SettingsStyle::Section zones = SettingsStyle::section(
        QStringLiteral("Other time zones"),
        QStringLiteral("Shown under the agenda. Search works offline: cities, zone names like "
                       "\"Pacific\", or abbreviations like \"PST\"."),
        body);
    m_zones = new TimeZoneEditor(m_settings, clock, body);
    zones.rows->addWidget(m_zones);
    column->addWidget(zones.widget);

    // 5. Reminders.
    SettingsStyle::Section reminders =
        SettingsStyle::section(QStringLiteral("Reminders"), {}, body);
    m_reminders = new QCheckBox(QStringLiteral("Show reminders in the agenda"), body);
    m_completed = new QCheckBox(QStringLiteral("Include completed reminders"), body);
    connect(m_reminders, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setShowReminders(on); });
    connect(m_completed, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setShowCompletedReminders(on); });
    reminders.rows->addWidget(m_reminders);
    reminders.rows->addWidget(m_completed);
    column->addWidget(reminders.widget);

    // 6. About and updates.
    const QString host = m_services.updater ? m_services.updater->feedHost() : QString();
    SettingsStyle::Section about = SettingsStyle::section(
        QStringLiteral("About & updates"),
        QStringLiteral("Once a day, Tarvel asks ") + host +
            QStringLiteral(" whether there's a newer version. Nothing about you or your "
                           "calendars is sent."),
        body);
    QHBoxLayout *versionRow = row(about.rows);
    versionRow->addWidget(SettingsStyle::label(QStringLiteral("Version"), body));
    versionRow->addStretch();
    QLabel *version = SettingsStyle::label(versionText(m_services.version, m_services.build), body);
    // Lets the version be selected and copied with the mouse or the keyboard, though the label
    // stays read-only.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    versionRow->addWidget(version);
    m_automatic = new QCheckBox(QStringLiteral("Check for updates automatically"), body);
    m_automatic->setEnabled(m_services.updater != nullptr);
    connect(m_automatic, &QCheckBox::clicked, this, [this](bool on) {
        if (m_services.updater) m_services.updater->setAutomaticallyChecks(on);
    });
    about.rows->addWidget(m_automatic);
    QHBoxLayout *checkRow = row(about.rows);
    m_lastChecked = SettingsStyle::label(QString(), body, Level::secondary);
    checkRow->addWidget(m_lastChecked);
    checkRow->addStretch();
    m_checkNow = new QPushButton(QStringLiteral("Check Now"), body);
    // True only when a function has been set. The conversion is explicit in std::function, hence
    // the cast.
    m_checkNow->setEnabled(static_cast<bool>(m_services.checkForUpdates));
    connect(m_checkNow, &QPushButton::clicked, this, &GeneralTab::checkNow);
    checkRow->addWidget(m_checkNow);
    column->addWidget(about.widget);
    // Takes the height left over, so the sections stay together at the top.
    column->addStretch();

    // These bring in changes made elsewhere as well as the tab's own. With the tab as receiver, Qt
    // drops the connections when it is destroyed.
    connect(&m_settings, &AppSettings::menuBarStyleChanged, this, &GeneralTab::refresh);
    connect(&m_settings, &AppSettings::showRemindersChanged, this, &GeneralTab::refresh);
    connect(&m_settings, &AppSettings::showCompletedRemindersChanged, this, &GeneralTab::refresh);
    if (Updater *updater = m_services.updater) {
        connect(updater, &Updater::automaticallyChecksChanged, this, &GeneralTab::refresh);
        connect(updater, &Updater::stateChanged, this, &GeneralTab::refreshLastChecked);
    }
    // The radio buttons, the reminder boxes and the update box get their first values here, and
    // the label its first text; until now they hold only Qt's defaults.
    refresh();
    refreshLastChecked();
}

// The switch has no default, so a compiler can warn when a new style lacks a caption. The empty
// return at the end serves a value that matches none of the cases.
QString GeneralTab::styleCaption(MenuBarStyle style) {
    switch (style) {
    case MenuBarStyle::nextUp:
        return QStringLiteral(
            "The date, or your next meeting with a countdown when one is within an hour");
    case MenuBarStyle::icon:
        return QStringLiteral("Just a calendar icon");
    case MenuBarStyle::iconDate:
        return QStringLiteral("A calendar icon with today's day number");
    case MenuBarStyle::dateText:
        return QStringLiteral("Today's date as text, like “Tue Nov 17”");
    }
    return {};
}

// Each part falls back on its own: version "1.0.0" with an empty build gives "1.0.0 (build ?)".
QString GeneralTab::versionText(const QString &version, const QString &build) {
    const QString shortVersion = version.isEmpty() ? QStringLiteral("?") : version;
    const QString number = build.isEmpty() ? QStringLiteral("?") : build;
    return shortVersion + QStringLiteral(" (build ") + number + u')';
}

QString GeneralTab::lastCheckedText(const std::optional<QDateTime> &lastCheck,
                                    const QDateTime &now) {
    // A missing date and an invalid one read the same. The optional is tested before it is
    // dereferenced.
    if (!lastCheck || !lastCheck->isValid()) return QStringLiteral("Not checked yet");
    return QStringLiteral("Last checked ") +
           DateText::relative(*lastCheck, now, UserCalendar::current());
}

void GeneralTab::setLaunchAtLogin(bool enabled) {
    LoginItem *item = m_services.loginItem;
    if (!item) return;
    // The result tests true on success and otherwise carries the message for the label. On success
    // the box is not touched, since the click that led here has already flipped it.
    const auto result = item->setEnabled(enabled);
    if (result) {
        m_loginError->clear();
        m_loginError->hide();
        return;
    }
    m_loginError->setText(result.error());
    m_loginError->show();
    // Back to what is really so; setChecked does not run this action again.
    m_login->setChecked(item->isEnabled());
}

QString GeneralTab::loginError() const {
    // isHidden() rather than isVisible(): a label inside a window that is closed is not visible,
    // yet its error still stands.
    return m_loginError->isHidden() ? QString() : m_loginError->text();
}

void GeneralTab::checkNow() {
    if (m_services.checkForUpdates) m_services.checkForUpdates();
}

void GeneralTab::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The login item can change outside Tarvel (another session, the desktop's own
    // settings), and the window lives as long as the process.
    if (m_services.loginItem) m_login->setChecked(m_services.loginItem->isEnabled());
    // The text is relative to the present and ages while the tab is out of sight, so it is worked
    // out anew on each show.
    refreshLastChecked();
}

void GeneralTab::refresh() {
    int styleIndex = 0;
    for (const MenuBarStyle style : MenuBarStyles::allCases()) {
        // The group is exclusive, so ticking one button unticks the one before. With the second
        // style stored, the match comes at index 1 and button 1 is ticked.
        if (style == m_settings.menuBarStyle()) m_styles->button(styleIndex)->setChecked(true);
        ++styleIndex;
    }
    m_reminders->setChecked(m_settings.showReminders());
    m_completed->setChecked(m_settings.showCompletedReminders());
    // Greyed while reminders are off; it keeps its value.
    m_completed->setEnabled(m_settings.showReminders());
    // Without an updater the box keeps its unticked start, and the constructor has already
    // disabled it.
    if (m_services.updater) m_automatic->setChecked(m_services.updater->automaticallyChecks());
}

void GeneralTab::refreshLastChecked() {
    const Clock &clock = m_services.clock ? *m_services.clock : Clock::system();
    // Having no updater gives the same text as having no check yet.
    m_lastChecked->setText(lastCheckedText(
        m_services.updater ? m_services.updater->lastCheckDate() : std::nullopt, clock.now()));
}

} // namespace tarvel
