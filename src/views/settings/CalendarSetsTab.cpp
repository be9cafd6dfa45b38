/*
 * Keeps a numbered set list on the left and an editor for the selected set on the right, both
 * redrawn from the preferences. An edit copies the stored sets, changes the copy and hands it to
 * store(); the settings' setsChanged signal then rebuilds both halves, so the widgets are not
 * patched by hand. m_selection holds the identifier of the set being edited and is looked up again
 * in the current list on each rebuild; an identifier that is no longer found shows the
 * placeholder. Changing the selection goes through select(), which rebuilds without storing.
 * m_rebuildingList keeps the list's own signals during a refill from being taken for user
 * selections.
 */
#include "views/settings/CalendarSetsTab.h"

#include "core/calendar/CalendarStore.h"
#include "core/look/RGB.h"
#include "core/look/Theme.h"
#include "core/settings/AppSettings.h"
#include "platform/calendar/CalendarRecords.h"
#include "views/common/Fonts.h"
#include "views/common/QtColors.h"
#include "views/common/Symbols.h"
#include "views/settings/SettingsStyle.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvel {

using SettingsStyle::Level;

namespace {

constexpr int kColumnWidth = 170;
// The identifier travels as text under kIdRole and is parsed back when a row becomes current;
// kNumberRole carries the text of the number that the delegate draws.
constexpr int kIdRole = Qt::UserRole;
constexpr int kNumberRole = Qt::UserRole + 1;

// "1  Work": the set's number in the monospaced caption font, quiet, then its name.
class SetRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the row with its text emptied, so selection and hover keep their native
    // look, and the number and name are then painted on top.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const bool selected = option.state & QStyle::State_Selected;
        const QColor text =
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        QColor quiet = text;
        // The number is the text colour made translucent, so it stays legible on both the normal
        // and the highlighted background.
        quiet.setAlphaF(selected ? 0.8 : 0.6);
        QRectF rect = option.rect.adjusted(6, 0, -6, 0);
        const QFont numberFont =
            Fonts::system(Fonts::size(Fonts::caption()), QFont::Normal, Fonts::Design::monospaced);
        const QString number = index.data(kNumberRole).toString();
        // The view uses one painter for its rows, so font and pen are put back afterwards.
        painter->save();
        painter->setFont(numberFont);
        painter->setPen(quiet);
        const qreal numberWidth = QFontMetricsF(numberFont).horizontalAdvance(number);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, number);
        // The name starts 6 px after the number. In a row 170 wide starting at 0, with a number 7
        // wide, the text area runs from 6 to 164 and the name gets 19 to 164, so 145 px before it
        // is elided.
        rect.setLeft(rect.left() + numberWidth + 6);
        painter->setFont(option.font);
        painter->setPen(text);
        // Read from the index, because the text in the copied option was cleared above.
        const QString name =
            QFontMetricsF(option.font)
                .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, rect.width());
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 24));
        return size;
    }
};

// The set list hands a drag to the tab, which stores the new order; the list itself is
// then rebuilt from the preferences, so it never holds an order of its own.
class SetList final : public QListWidget {
public:
    // Both values are positions in the list as it stands before the move, and destination may
    // equal the row count, meaning the end. May be left empty, in which case a drop does nothing.
    std::function<void(qsizetype from, qsizetype destination)> onMove;

    explicit SetList(QWidget *parent)
        : QListWidget(parent) {
        // InternalMove supplies the drag and the drop indicator; what a drop does is decided in
        // dropEvent.
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setItemDelegate(new SetRowDelegate(this));
    }

protected:
    // Turns the drop point into a row and reports it without moving an item. Below row 2 gives 3,
    // above row 2 or right on it gives 2, and empty space gives the count. With single selection
    // the dragged row is the current one.
    void dropEvent(QDropEvent *event) override {
        const int from = currentRow();
        QModelIndex target = indexAt(event->position().toPoint());
        qsizetype destination = count();
        if (target.isValid()) {
            destination = target.row();
            if (dropIndicatorPosition() == QAbstractItemView::BelowItem) ++destination;
        }
        // A drag that ended as a MoveAction would make the view remove the dragged row itself.
        // IgnoreAction prevents that, leaving the rows to the rebuild that follows the stored
        // order.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (from >= 0 && onMove) onMove(from, destination);
    }
};

// The circle is 8 px wide, centred in a transparent 16 px square, which leaves 4 px of space on
// each side.
QIcon colourDot(const QColor &color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(4, 4, 8, 8));
    return QIcon(pixmap);
}

QToolButton *barButton(QStringView symbol, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(24, 20);
    // The closure outlives this call and a QStringView does not own its characters, so it keeps a
    // QString copy. The icon has the text colour painted in and must be made again when the
    // palette changes.
    SettingsStyle::followPalette(button, [button, symbol = symbol.toString()] {
        button->setIcon(Symbols::icon(symbol, 12, button->palette().color(QPalette::ButtonText)));
    });
    return button;
}

} // namespace

CalendarSetsTab::CalendarSetsTab(CalendarStore &store, AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_settings(settings) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto *list = new SetList(column);
    // A single dragged row is passed as a one-element list, since moveSets takes several.
    list->onMove = [this](qsizetype from, qsizetype destination) { moveSets({from}, destination); };
    m_list = list;
    columnLayout->addWidget(m_list, 1);
    auto *bar = new QWidget(column);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 4, 4, 4);
    barLayout->setSpacing(0);
    m_add = barButton(u"plus", bar);
    m_add->setAccessibleName(QStringLiteral("Add set"));
    m_remove = barButton(u"minus", bar);
    m_remove->setAccessibleName(QStringLiteral("Remove set"));
    barLayout->addWidget(m_add);
    barLayout->addWidget(m_remove);
    barLayout->addStretch();
    columnLayout->addWidget(bar);
    row->addWidget(column);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);

    m_right = new QStackedWidget(this);
    QLabel *placeholder = SettingsStyle::label(
        QStringLiteral("Pick a set to edit.\nNumber keys 1–9 switch sets in the panel."), m_right,
        Level::secondary);
    placeholder->setAlignment(Qt::AlignCenter);
    // The placeholder must be added first: rebuildEditor and showsPlaceholder rely on it being
    // page 0 and the editor page 1.
    m_right->addWidget(placeholder);

    auto *editor = new QWidget(m_right);
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(12, 12, 12, 12);
    editorLayout->setSpacing(8);
    m_name = new QLineEdit(editor);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    QFont headline = m_name->font();
    headline.setWeight(QFont::DemiBold);
    m_name->setFont(headline);
    editorLayout->addWidget(m_name);
    m_caption = SettingsStyle::caption(QString(), editor);
    editorLayout->addWidget(m_caption);
    auto *scroll = new QScrollArea(editor);
    scroll->setWidgetResizable(true);
    m_calendars = new QWidget(scroll);
    m_calendarRows = new QVBoxLayout(m_calendars);
    m_calendarRows->setContentsMargins(8, 6, 8, 6);
    m_calendarRows->setSpacing(4);
    // This stretch keeps the rows at the top and stays the last item; rebuildEditor clears down to
    // it and inserts before it.
    m_calendarRows->addStretch();
    scroll->setWidget(m_calendars);
    editorLayout->addWidget(scroll, 1);
    m_right->addWidget(editor);
    row->addWidget(m_right, 1);

    connect(m_add, &QToolButton::clicked, this, &CalendarSetsTab::addSet);
    connect(m_remove, &QToolButton::clicked, this, &CalendarSetsTab::removeSelectedSet);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // Clearing and refilling the list also changes the current item, and acting on that would
        // overwrite the selection being restored.
        if (m_rebuildingList) return;
        select(item ? std::optional(QUuid(item->data(kIdRole).toString())) : std::nullopt);
    });
    // Only the user's own typing stores, once per change.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        // setText does not emit textEdited, so loading a set into the field in rebuildEditor
        // writes nothing back.
        if (m_selection) renameSet(*m_selection, text);
    });
    connect(&m_settings, &AppSettings::setsChanged, this, [this] {
        rebuildList();
        rebuildEditor();
    });
    // Calendar access affects the checkboxes alone, so the list is left as it is.
    connect(&m_store, &CalendarStore::accessChanged, this, &CalendarSetsTab::rebuildEditor);
    // Nothing is selected yet, so this first fill shows the placeholder; the active set is picked
    // in showEvent.
    rebuildList();
    rebuildEditor();
}

// Gives nothing both for no identifier and for one that no set carries, so callers handle a
// vanished set like no selection.
std::optional<qsizetype> CalendarSetsTab::selectedIndex(const QList<CalendarSet> &sets,
                                                        const std::optional<QUuid> &id) {
    if (!id) return std::nullopt;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (sets[i].id == *id) return i;
    }
    return std::nullopt;
}

// Counts the stored identifiers, not the checkboxes shown: a set with three identifiers reads "3
// calendars" even if one of them has no calendar in the editor.
QString CalendarSetsTab::countCaption(const QStringList &calendarIDs) {
    if (calendarIDs.isEmpty()) return QStringLiteral("Nothing ticked = every calendar.");
    if (calendarIDs.size() == 1) return QStringLiteral("1 calendar");
    return QStringLiteral("%1 calendars").arg(calendarIDs.size());
}

// Compares by code point after composing, so "é" written as one character or as e plus accent is
// equal, and the order does not depend on the locale. Capitals come first: "Zoo" (Z is 90) sorts
// before "apple" (a is 97). toUcs4 keeps characters outside the basic plane from being ordered by
// their surrogates.
bool CalendarSetsTab::titleOrder(const CalendarPtr &a, const CalendarPtr &b) {
    const QList<uint> ua = a->title.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> ub = b->title.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// The groups name calendars by identifier only, so a lookup table is built first to turn them back
// into calendars.
QList<CalendarSetsTab::Section>
CalendarSetsTab::editorSections(const QList<CalendarPtr> &calendars) {
    QHash<QString, CalendarPtr> lookup;
    for (const CalendarPtr &calendar : calendars) {
        // The first of two calendars listed under one identifier is the one shown.
        if (!lookup.contains(calendar->calendarIdentifier))
            lookup.insert(calendar->calendarIdentifier, calendar);
    }
    QList<Section> sections;
    for (const AppSettings::SetGroup &group : AppSettings::defaultSetGroups(calendars)) {
        Section section{group.first, {}};
        for (const QString &id : group.second) {
            // An unknown identifier yields a null pointer and is skipped.
            if (const CalendarPtr calendar = lookup.value(id)) section.calendars.append(calendar);
        }
        // Stable, so calendars with equal titles keep the order of their group.
        std::stable_sort(section.calendars.begin(), section.calendars.end(), titleOrder);
        sections.append(section);
    }
    return sections;
}

// A set without identifiers ticks no box, although countCaption describes it as every calendar.
bool CalendarSetsTab::isCalendarTicked(const CalendarSet &set, const QString &calendarID) {
    return set.calendarIDs.contains(calendarID);
}

QStringList CalendarSetsTab::toggled(const QStringList &calendarIDs, const QString &calendarID,
                                     bool ticked) {
    QStringList result = calendarIDs;
    // Removing first means ticking twice cannot leave a duplicate: [a, b] with a ticked again
    // becomes [b, a].
    result.removeAll(calendarID);
    if (ticked) result.append(calendarID);
    return result;
}

// Splits the sets into moving and staying ones, then puts the moving block back in. destination
// counts rows before the move, so insertAt counts only the staying rows ahead of it. For [A, B, C,
// D] with row 0 and destination 3, B and C lie ahead, insertAt is 2 and the result is [B, C, A,
// D]. Row 1 with destination 1 or 2 leaves the order unchanged.
QList<CalendarSet> CalendarSetsTab::moved(const QList<CalendarSet> &sets,
                                          const QList<qsizetype> &rows, qsizetype destination) {
    QList<CalendarSet> moving;
    QList<CalendarSet> staying;
    qsizetype insertAt = 0;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (rows.contains(i)) {
            moving.append(sets[i]);
        } else {
            if (i < destination) ++insertAt;
            staying.append(sets[i]);
        }
    }
    QList<CalendarSet> result = staying.mid(0, insertAt);
    result += moving;
    result += staying.mid(insertAt);
    return result;
}

// The identifier is not checked against the sets; an unknown one ends at the placeholder.
// m_selection is set before the rebuilds because both read it.
void CalendarSetsTab::select(const std::optional<QUuid> &id) {
    if (m_selection == id) return;
    m_selection = id;
    rebuildList();
    rebuildEditor();
}

// Leaves the widgets alone: they follow from the setsChanged connection made in the constructor.
void CalendarSetsTab::store(const QList<CalendarSet> &sets) {
    m_settings.setSets(sets);
}

void CalendarSetsTab::addSet() {
    QList<CalendarSet> sets = m_settings.sets();
    // Checked here as well as through the button's enabled state, since the method can be called
    // directly. Eight sets allow one more, nine do not.
    if (!canAddSet(sets.size())) return;
    CalendarSet set;
    set.id = QUuid::createUuid();
    set.name = QStringLiteral("New Set");
    sets.append(set);
    store(sets);
    // Selected after storing, so that the rebuilds find the new set in the preferences.
    select(set.id);
}

void CalendarSetsTab::removeSelectedSet() {
    if (!m_selection) return;
    QList<CalendarSet> sets = m_settings.sets();
    // The last set cannot be removed, as canRemoveSet asks for at least two.
    if (!canRemoveSet(m_selection, sets.size())) return;
    const QUuid removed = *m_selection;
    sets.removeIf([&](const CalendarSet &set) { return set.id == removed; });
    store(sets);
    // If the removed set was the active one, the first remaining set takes over, so the active
    // identifier does not point at a set that is gone.
    if (m_settings.activeSetID() == removed)
        m_settings.setActiveSetID(sets.isEmpty() ? std::nullopt : std::optional(sets.first().id));
    // canRemoveSet checks only that some selection exists, so the removed identifier has to be
    // cleared for the remove button to be disabled.
    select(std::nullopt);
}

void CalendarSetsTab::moveSets(const QList<qsizetype> &rows, qsizetype destination) {
    // With no stored id naming a set the first set is active, and a move would change which
    // set that is: the panel keeps the set it shows.
    const auto active = m_settings.activeSet();
    // Must come before the store, while activeSet() still resolves against the old order. With A
    // and B stored and no active identifier, dragging B to the top would otherwise make B active;
    // writing A's identifier first keeps A.
    if (active && m_settings.activeSetID() != active->id) m_settings.setActiveSetID(active->id);
    store(moved(m_settings.sets(), rows, destination));
}

// Reads the sets afresh, applies the change to the copy of the one with this identifier and stores
// the whole list. If the set no longer exists, change is not called and nothing is stored. change
// runs before this returns, so callers may capture by reference.
void CalendarSetsTab::updateWith(const QUuid &id,
                                 const std::function<void(CalendarSet &)> &change) {
    QList<CalendarSet> sets = m_settings.sets();
    const auto index = selectedIndex(sets, id);
    if (!index) return;
    change(sets[*index]);
    store(sets);
}

// Runs for each edit in the name field and passes the text on as given, an empty name included.
void CalendarSetsTab::renameSet(const QUuid &id, const QString &name) {
    updateWith(id, [&](CalendarSet &set) { set.name = name; });
}

void CalendarSetsTab::toggleCalendar(const QUuid &id, const QString &calendarID, bool ticked) {
    updateWith(id, [&](CalendarSet &set) {
        set.calendarIDs = toggled(set.calendarIDs, calendarID, ticked);
    });
}

void CalendarSetsTab::selectActiveSetOnAppear() {
    // A later show keeps what the user had selected.
    if (m_selection) return;
    if (const auto active = m_settings.activeSet()) select(active->id);
}

void CalendarSetsTab::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    selectActiveSetOnAppear();
}

QString CalendarSetsTab::captionText() const {
    return m_caption->text();
}

bool CalendarSetsTab::showsPlaceholder() const {
    return m_right->currentIndex() == 0;
}

QStringList CalendarSetsTab::sectionTexts() const {
    return m_sectionTexts;
}

// Refills the list from the preferences and restores the current row by identifier, so a selected
// set stays selected when its position changes.
void CalendarSetsTab::rebuildList() {
    // Must be set before clear(), whose currentItemChanged would otherwise reach select() with no
    // item and drop the selection.
    m_rebuildingList = true;
    m_list->clear();
    const QList<CalendarSet> &sets = m_settings.sets();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        auto *item = new QListWidgetItem(sets[i].name, m_list);
        item->setData(kIdRole, sets[i].id.toString());
        item->setData(kNumberRole, QString::number(i + 1));
        if (m_selection == sets[i].id) m_list->setCurrentItem(item);
    }
    // Without a matching set no row may stay current, or the list would point at a set the editor
    // does not show.
    if (!selectedIndex(sets, m_selection)) m_list->setCurrentItem(nullptr);
    m_rebuildingList = false;
    m_add->setEnabled(canAddSet(sets.size()));
    m_remove->setEnabled(canRemoveSet(m_selection, sets.size()));
}

// Fills the right side for the selected set, or shows the placeholder. The calendar rows are made
// anew each time, because titles, colours, ticks and access may all have changed.
void CalendarSetsTab::rebuildEditor() {
    const QList<CalendarSet> &sets = m_settings.sets();
    const auto index = selectedIndex(sets, m_selection);
    m_remove->setEnabled(canRemoveSet(m_selection, sets.size()));
    if (!index) {
        m_right->setCurrentIndex(0);
        return;
    }
    m_right->setCurrentIndex(1);
    const CalendarSet set = sets[*index];
    // Only a text that differs: the field being typed in keeps its caret.
    if (m_name->text() != set.name) m_name->setText(set.name);
    m_caption->setText(countCaption(set.calendarIDs));

    while (m_calendarRows->count() > 1) {
        QLayoutItem *item = m_calendarRows->takeAt(0);
        // This can run inside a checkbox's own clicked signal, by way of toggleCalendar and
        // setsChanged, so the box must outlive the handler. takeAt hands over the layout item,
        // which is deleted separately.
        if (QWidget *widget = item->widget()) widget->deleteLater();
        delete item;
    }
    m_sectionTexts.clear();
    // Without access no calendars are listed, but the set keeps its identifiers and the caption
    // still counts them.
    const QList<CalendarPtr> calendars = m_store.access() == CalendarStore::Access::granted
                                             ? m_store.eventStore().calendars(EntityType::event)
                                             : QList<CalendarPtr>();
    // Counts headers and checkboxes together, so each lands after the previous one and before the
    // stretch.
    int at = 0;
    for (const Section &section : editorSections(calendars)) {
        QLabel *header = SettingsStyle::label(section.name, m_calendars, Level::secondary);
        QFont bold = header->font();
        bold.setWeight(QFont::DemiBold);
        header->setFont(bold);
        m_calendarRows->insertWidget(at++, header);
        QStringList titles;
        for (const CalendarPtr &calendar : section.calendars) {
            // Mnemonics would eat a "&" of the title.
            auto *toggle = new QCheckBox(
                QString(calendar->title).replace(u'&', QStringLiteral("&&")), m_calendars);
            const auto rgb = RGB::initHex(calendar->color);
            // A colour that cannot be read as hex gets a system grey dot.
            toggle->setIcon(colourDot(QtColors::toQColor(rgb ? *rgb : Theme::systemGray())));
            const bool ticked = isCalendarTicked(set, calendar->calendarIdentifier);
            toggle->setChecked(ticked);
            const QUuid id = set.id;
            const QString calendarID = calendar->calendarIdentifier;
            // The identifiers are captured by value, so a click changes the set the box was made
            // for, whatever is selected by then. clicked, unlike toggled, is not emitted by the
            // setChecked above.
            connect(toggle, &QCheckBox::clicked, this,
                    [this, id, calendarID](bool on) { toggleCalendar(id, calendarID, on); });
            m_calendarRows->insertWidget(at++, toggle);
            // Uses the plain title, without the doubled "&" of the checkbox. A section reads like
            // "Home: ✓Work, Birthdays".
            titles.append((ticked ? QStringLiteral("✓") : QString()) + calendar->title);
        }
        m_sectionTexts.append(section.name + QStringLiteral(": ") +
                              titles.join(QStringLiteral(", ")));
    }
}

} // namespace tarvel
