/*
 * Draws the stored clocks and the search hits from scratch on each change. An add or a removal
 * only writes a new list of IDs to the settings; their change signal, like typing, a new look or a
 * new palette, leads to rebuild(), which drops the old rows and makes new ones from the stored
 * list, the typed query and the current time. The rules for the list are static functions of their
 * arguments, used both by rebuild() and by the actions, so what is shown and what can be added
 * follow the same tests.
 */
#include "views/settings/TimeZoneEditor.h"

#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/look/Theme.h"
#include "core/settings/AppSettings.h"
#include "core/text/DateText.h"
#include "views/common/MonospacedDigits.h"
#include "views/common/QtColors.h"
#include "views/common/Symbols.h"
#include "views/settings/SettingsStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvel {

using SettingsStyle::Level;

namespace {

// A time drawn with monospaced digits, so the clocks' times line up as they change.
class TimeText final : public QWidget {
public:
    TimeText(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text) {
        // In the clock label's font: the time is no larger than the name beside it.
        setAccessibleName(text);
        // The width is rounded up and given a pixel more, so 30.2 becomes 32 and no digit is cut
        // off. A fixed size is enough because the text never changes: a new time comes as a new
        // widget from rebuild().
        setFixedSize(qCeil(MonospacedDigits::width(font(), m_text)) + 1, fontMetrics().height());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setFont(font());
        // The colour is looked up at each paint, so a repaint is enough to follow the palette.
        painter.setPen(SettingsStyle::textColor(this, Level::secondary));
        MonospacedDigits::draw(painter, rect(), Qt::AlignRight | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

// A whole row that is one button: a click anywhere on it, gaps included, counts.
class RowButton final : public QAbstractButton {
public:
    explicit RowButton(QWidget *parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Without a layout the size is invalid, which Qt takes as no recommendation.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override {
        // At rest nothing is painted and the row looks like plain text; the tint is 0.08 under the
        // mouse and 0.18 while pressed.
        if (!underMouse() && !isDown()) return;
        QPainter painter(this);
        QColor hover = palette().color(QPalette::Highlight);
        hover.setAlphaF(isDown() ? 0.18 : 0.08);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(rect(), 4, 4);
    }
    // paintEvent() reads underMouse(), so entering and leaving must each ask for a repaint or the
    // tint would lag behind the mouse.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

// Its icon is set by the caller, which redraws it when the palette changes.
QToolButton *symbolButton(const QString &tip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    button->setToolTip(tip);
    // The button has no text, so the tip also serves as the name a screen reader gets.
    button->setAccessibleName(tip);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

QWidget *twoLines(const QString &title, const QString &detail, QWidget *parent) {
    auto *column = new QWidget(parent);
    // Covers the labels inside as well, so a click on the text reaches the RowButton around it.
    column->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(SettingsStyle::label(title, column));
    layout->addWidget(SettingsStyle::label(detail, column, Level::secondary, true));
    return column;
}

// takeAt() hands over the item but not its widget, so both are disposed of here. The widget must
// wait for the event loop: a click on a result row runs addClock(), whose setQuery() gets back
// here through rebuild() while that row is still emitting clicked.
void clear(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

// Counts what a reader sees as characters: an "e" followed by a combining accent is one, though
// the string's size is 2. The finder returns -1 past the end, so an empty text gives 0.
qsizetype perceivedLength(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

TimeZoneEditor::TimeZoneEditor(AppSettings &settings, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_clock(clock) {
    // The parts are added once in their order from top to bottom; later rebuild() only refills the
    // two row layouts and shows or hides the rest.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_clockRows = new QVBoxLayout;
    m_clockRows->setSpacing(8);
    column->addLayout(m_clockRows);

    m_limitCaption = SettingsStyle::caption(
        QStringLiteral("Up to %1 clocks. Remove one to add another.").arg(kClockLimit), this);
    column->addWidget(m_limitCaption);

    m_searchRow = new QWidget(this);
    auto *search = new QHBoxLayout(m_searchRow);
    search->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(6);
    auto *glass = new QLabel(m_searchRow);
    search->addWidget(glass);
    m_field = new QLineEdit(m_searchRow);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Search a city or time zone…"));
    m_field->setAccessibleName(QStringLiteral("Add a clock"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    search->addWidget(m_field, 1);
    m_clearButton = symbolButton(QStringLiteral("Clear"), m_searchRow);
    search->addWidget(m_clearButton);
    column->addWidget(m_searchRow);

    m_resultRows = new QVBoxLayout;
    m_resultRows->setSpacing(2);
    column->addLayout(m_resultRows);

    m_noMatchCaption = SettingsStyle::caption(
        QStringLiteral("No match. Try a nearby big city, or a zone like \"Eastern\"."), this);
    column->addWidget(m_noMatchCaption);

    // textChanged also fires for setText(), so a query set or cleared by code redraws the rows
    // just as typing does.
    connect(m_field, &QLineEdit::textChanged, this, &TimeZoneEditor::rebuild);
    connect(m_field, &QLineEdit::returnPressed, this, &TimeZoneEditor::addFirstResult);
    connect(m_clearButton, &QToolButton::clicked, this, [this] { setQuery({}); });
    connect(&m_settings, &AppSettings::timeZoneIDsChanged, this, &TimeZoneEditor::rebuild);
    // The result rows' plus signs wear the look's accent.
    for (const auto changed :
         {&AppSettings::themeChanged, &AppSettings::modeChanged, &AppSettings::accentChanged})
        connect(&m_settings, changed, this, &TimeZoneEditor::rebuild);
    SettingsStyle::followPalette(this, [this, glass] {
        glass->setPixmap(Symbols::pixmap(u"magnifyingglass", 13,
                                         SettingsStyle::textColor(this, Level::secondary),
                                         devicePixelRatioF()));
        m_clearButton->setIcon(Symbols::icon(u"xmark.circle.fill", 14,
                                             SettingsStyle::textColor(this, Level::tertiary)));
        // The minus and plus icons in the rows are drawn in a fixed colour, so a new palette needs
        // new rows.
        rebuild();
    });
}

QList<ZoneEntry> TimeZoneEditor::clocks(const QStringList &stored) {
    QList<ZoneEntry> result;
    for (const QString &text : stored) {
        // Entries that do not parse are skipped, so the result can be shorter than the stored list
        // and its indexes do not match the stored ones.
        if (auto entry = ZoneEntry::initStoredID(text)) result.append(*entry);
    }
    return result;
}

QList<TimeZoneSearch::Match> TimeZoneEditor::results(const QStringList &stored,
                                                     const QString &query, const QDateTime &now) {
    QStringList shown;
    for (const ZoneEntry &clock : clocks(stored))
        shown.append(clock.id());
    // The limit applies before the shown clocks are taken out: 8 hits of which 2 are already
    // clocks leave 6 rows.
    QList<TimeZoneSearch::Match> matches = TimeZoneSearch::search(query, kResultLimit, now);
    matches.removeIf([&](const TimeZoneSearch::Match &m) { return shown.contains(m.id()); });
    return matches;
}

std::optional<QStringList> TimeZoneEditor::adding(const QStringList &stored,
                                                  const ZoneEntry &entry) {
    // Counts the clocks that parse, not the stored texts. Four texts with one unreadable give 3
    // clocks, and 3 > 2 refuses the entry; with 2 clocks, 2 > 2 is false and it is appended.
    // Duplicates are not looked for here: the rows and Return pass entries from results(), which
    // has left out the shown ones.
    if (clocks(stored).size() > kClockLimit - 1) return std::nullopt;
    QStringList result = stored;
    result.append(entry.id());
    return result;
}

QStringList TimeZoneEditor::removing(const QStringList &stored, const ZoneEntry &clock) {
    const QString id = clock.id();
    QStringList result;
    for (const QString &text : stored) {
        // Compared as read, so "Europe/Paris|Paris" written by hand goes with its clock.
        const auto entry = ZoneEntry::initStoredID(text);
        // The plain comparison also catches a text equal to the ID that does not parse. The loop
        // runs to the end, so every copy goes, not just the first.
        if (text == id || (entry && entry->id() == id)) continue;
        result.append(text);
    }
    return result;
}

bool TimeZoneEditor::showsNoMatch(const QString &query, qsizetype resultCount) {
    // A single typed character with no hits stays silent, as 1 >= 2 is false.
    return resultCount == 0 && perceivedLength(query) >= kNoMatchThreshold;
}

QString TimeZoneEditor::query() const {
    return m_field->text();
}

void TimeZoneEditor::setQuery(const QString &query) {
    m_field->setText(query);
}

void TimeZoneEditor::addClock(const ZoneEntry &entry) {
    const auto updated = adding(m_settings.timeZoneIDs(), entry);
    // While the clocks are full neither the settings nor the query is touched. Otherwise the list
    // is stored before the query is cleared, so the rebuild that clearing causes already reads the
    // new clock.
    if (!updated) return;
    m_settings.setTimeZoneIDs(*updated);
    setQuery({});
}

void TimeZoneEditor::addFirstResult() {
    // Searches again instead of reading the rows, with the same function that filled them, so
    // Return adds the top hit. Without hits it does nothing.
    const auto matches = results(m_settings.timeZoneIDs(), query(), now());
    if (!matches.isEmpty()) addClock(matches.first().entry);
}

void TimeZoneEditor::removeClock(const ZoneEntry &clock) {
    // The rows are not touched here; the redraw relies on timeZoneIDsChanged.
    m_settings.setTimeZoneIDs(removing(m_settings.timeZoneIDs(), clock));
}

QStringList TimeZoneEditor::rowTexts() const {
    return m_rowTexts;
}

QDateTime TimeZoneEditor::now() const {
    return m_clock.now();
}

void TimeZoneEditor::rebuild() {
    clear(m_clockRows);
    clear(m_resultRows);
    m_rowTexts.clear();

    // One moment serves all rows, so two clocks cannot fall on either side of a minute.
    const QDateTime moment = now();
    const UserCalendar user = UserCalendar::current();
    const QList<ZoneEntry> shown = clocks(m_settings.timeZoneIDs());
    for (const ZoneEntry &clock : shown) {
        const QTimeZone zone(clock.identifier.toUtf8());
        // A zone Qt does not know falls back to the system's. The first weekday and the locale
        // stay the user's, so only the zone differs between rows.
        const UserCalendar there(zone.isValid() ? zone : QTimeZone::systemTimeZone(),
                                 user.firstWeekday(), user.localeName());
        const QString detail = TimeZoneSearch::detail(clock.identifier, clock.label, moment);
        const QString time = DateText::shortTime(moment, there);
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(twoLines(clock.label, detail, row));
        layout->addStretch();
        layout->addWidget(new TimeText(time, row));
        QToolButton *remove = symbolButton(QStringLiteral("Remove"), row);
        remove->setIcon(Symbols::icon(u"minus.circle.fill", 14,
                                      SettingsStyle::textColor(this, Level::secondary)));
        // The clock is captured by value because the list it comes from ends with this function.
        connect(remove, &QToolButton::clicked, this, [this, clock] { removeClock(clock); });
        layout->addWidget(remove);
        m_clockRows->addWidget(row);
        m_rowTexts.append(clock.label + QStringLiteral(" · ") + detail + QStringLiteral(" · ") +
                          time);
    }

    // The same test as in adding(), so the search is hidden exactly when an add would be refused.
    const bool full = shown.size() > kClockLimit - 1;
    m_limitCaption->setVisible(full);
    m_searchRow->setVisible(!full);
    m_clearButton->setVisible(!query().isEmpty());
    // Both row layouts were emptied above, so leaving early shows no results; the caption must be
    // hidden here because the code that sets it further down is not reached.
    if (full) {
        m_noMatchCaption->hide();
        // The captions are kept as QWidget, so the cast holds only as long as
        // SettingsStyle::caption() makes a QLabel.
        m_rowTexts.append(static_cast<QLabel *>(m_limitCaption)->text());
        return;
    }
    m_rowTexts.append(QStringLiteral("search"));

    const QList<TimeZoneSearch::Match> matches = results(m_settings.timeZoneIDs(), query(), moment);
    // The accent is painted into the plus pixmaps, which is why the theme, mode and accent signals
    // all lead to rebuild().
    const QColor accent = QtColors::toQColor(
        Theme::color(m_settings.look(), Theme::pickAccent, QtColors::isDark(palette())));
    for (const TimeZoneSearch::Match &match : matches) {
        auto *row = new RowButton(this);
        row->setAccessibleName(match.entry.label);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->addWidget(twoLines(match.entry.label, match.detail, row));
        layout->addStretch();
        auto *plus = new QLabel(row);
        plus->setPixmap(Symbols::pixmap(u"plus.circle", 14, accent, devicePixelRatioF()));
        plus->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(plus);
        // Copied for the handler, since the matches are local and the click comes later.
        const ZoneEntry entry = match.entry;
        connect(row, &QAbstractButton::clicked, this, [this, entry] { addClock(entry); });
        m_resultRows->addWidget(row);
        m_rowTexts.append(QStringLiteral("+ ") + match.entry.label + QStringLiteral(" · ") +
                          match.detail);
    }
    const bool noMatch = showsNoMatch(query(), matches.size());
    m_noMatchCaption->setVisible(noMatch);
    if (noMatch) m_rowTexts.append(static_cast<QLabel *>(m_noMatchCaption)->text());
}

} // namespace tarvel
