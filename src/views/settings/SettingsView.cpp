/*
 * Puts the three settings pages into a tab widget of fixed size and switches between them by
 * SettingsTab. The tab order ties the code together: the enum's values, the addTab() calls and the
 * icon indices all count general 0, appearance 1, sets 2, and have to change together.
 */
#include "views/settings/SettingsView.h"

#include "core/calendar/CalendarStore.h"
#include "core/settings/AppSettings.h"
#include "views/common/Symbols.h"
#include "views/settings/AppearanceTab.h"
#include "views/settings/CalendarSetsTab.h"
#include "views/settings/GeneralTab.h"
#include "views/settings/SettingsStyle.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvel {

SettingsView::SettingsView(CalendarStore &store, const SettingsServices &services, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kTopPadding, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setFixedSize(kWidth, kHeight);
    m_tabs->setDocumentMode(false);
    AppSettings &settings = store.settings();
    m_general = new GeneralTab(settings, services, m_tabs);
    m_appearance = new AppearanceTab(settings, m_tabs);
    m_sets = new CalendarSetsTab(store, settings, m_tabs);
    m_tabs->addTab(m_general, QStringLiteral("General"));
    m_tabs->addTab(m_appearance, QStringLiteral("Appearance"));
    m_tabs->addTab(m_sets, QStringLiteral("Calendar Sets"));
    // Comes after the addTab() calls because the icons are set at once and need their tabs to
    // exist. Icons are drawn in a fixed colour, so a palette change means drawing them again.
    SettingsStyle::followPalette(m_tabs, [tabs = m_tabs] {
        const QColor color = tabs->palette().color(QPalette::WindowText);
        for (const auto &[index, symbol] :
             {std::pair{0, u"gearshape"}, {1, u"paintpalette"}, {2, u"square.stack"}})
            tabs->setTabIcon(index, Symbols::icon(symbol, 14, color));
    });
    layout->addWidget(m_tabs, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The padding comes on top of the tabs' height: 520 by 604.
    setFixedSize(kWidth, kHeight + kTopPadding);
}

SettingsTab SettingsView::tab() const {
    return SettingsTab(m_tabs->currentIndex());
}

void SettingsView::setTab(SettingsTab tab) {
    m_tabs->setCurrentIndex(int(tab));
}

} // namespace tarvel
