#pragma once

#include "platform/statusitem/StatusMenuItem.h"
#include "views/panel/HelpOverlay.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarvel {

class AccessScreen;
class PanelBackground;
class PanelFooter;
class PanelFrame;
class PanelHeader;
class PanelModel;
class TimeZoneBar;

// The whole content of the floating panel, 320 wide, its height following what it shows:
// the top bar (entry or search, only with calendar access), the header, the month grid,
// the middle (agenda, search results or an access screen), the other time zones and the
// footer; the help sheet lies over all of it. Everything it shows is read from the model.
class PanelView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    // The agenda's and the search results' height.
    static constexpr int kMiddleHeight = 264;

    // What the view reaches beyond the model; the panel controller supplies it.
    struct Actions {
        // Hides the panel.
        std::function<void()> close;
        // Shows the user where calendar access is given back: the calendar folder.
        std::function<void()> openPrivacySettings;
        // That folder as the user would type it ("~/.local/share/calendars").
        QString calendarFolder;
        std::function<void()> showSettings;
        // The settings window on its Calendar Sets tab.
        std::function<void()> editSets;
        // The app menu, built afresh, whose settings, calendar and update items run
        // `beforeAction` first.
        std::function<StatusMenu(std::function<void()> beforeAction)> appMenu;
        std::function<void(const StatusMenu &menu, QPoint globalPosition)> popUpMenu;
        // Opens a call or an event's web link; the panel stays open.
        std::function<void(const QUrl &url)> openLink;
        // The two global shortcuts as the help sheet names them.
        QString togglePanelKeys;
        QString joinNextCallKeys;
    };

    PanelView(PanelModel &model, Actions actions, QWidget *parent = nullptr);
    ~PanelView() override;

    // The help sheet's table, with the global shortcuts' texts in its "Anywhere" rows.
    [[nodiscard]] static QList<HelpOverlay::Section> helpSections(const QString &togglePanelKeys,
                                                                  const QString &joinNextCallKeys);

    // The help sheet's notes on rows whose keys the desktop may take, by their key texts.
    [[nodiscard]] static QHash<QString, QString> helpToolTips();
    // The global shortcuts as they are now, for the help sheet's "Anywhere" rows.
    void setGlobalShortcutTexts(const QString &togglePanelKeys, const QString &joinNextCallKeys);

    // The views that come with quick entry and search; the view owns them from here on.
    void setEntryBar(QWidget *bar);
    void setSearchBar(QWidget *bar);
    void setSearchResults(QWidget *results);
    // Whether the rounded corners are cut out (only a translucent window can show that).
    void setCutsCorners(bool cuts);

    // Actions of the header's, footer's and access screens' buttons and of the menus.
    void toggleHelp();
    void requestCalendarAccess();
    void openPrivacySettings();
    void editSets();
    void closeUnlessPinned();
    [[nodiscard]] StatusMenu setMenu();
    [[nodiscard]] StatusMenu appMenu();

    [[nodiscard]] PanelModel &model() const { return m_model; }
    [[nodiscard]] QWidget *topBar() const { return m_topBar; }
    [[nodiscard]] PanelHeader *header() const { return m_header; }
    [[nodiscard]] QWidget *monthGrid() const { return m_grid; }
    [[nodiscard]] QWidget *middle() const { return m_middle; }
    [[nodiscard]] QWidget *agenda() const { return m_agenda; }
    [[nodiscard]] QWidget *searchResults() const { return m_searchResults; }
    [[nodiscard]] AccessScreen *accessRequestScreen() const { return m_requestScreen; }
    [[nodiscard]] AccessScreen *accessDeniedScreen() const { return m_deniedScreen; }
    [[nodiscard]] TimeZoneBar *timeZoneBar() const { return m_zoneBar; }
    [[nodiscard]] PanelFooter *footer() const { return m_footer; }
    [[nodiscard]] HelpOverlay *helpOverlay() const { return m_help; }
    [[nodiscard]] PanelFrame *frame() const { return m_frame; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showParts();
    void replaceSlot(QWidget *&slot, QWidget *widget, QVBoxLayout *layout, int index);

    PanelModel &m_model;
    Actions m_actions;
    // All children.
    PanelBackground *m_background = nullptr;
    QWidget *m_topBar = nullptr;
    QVBoxLayout *m_topBarLayout = nullptr;
    QWidget *m_entryBar = nullptr;
    QWidget *m_searchBar = nullptr;
    PanelHeader *m_header = nullptr;
    QWidget *m_grid = nullptr;
    QWidget *m_middle = nullptr;
    QVBoxLayout *m_middleLayout = nullptr;
    QWidget *m_agenda = nullptr;
    QWidget *m_searchResults = nullptr;
    AccessScreen *m_requestScreen = nullptr;
    AccessScreen *m_deniedScreen = nullptr;
    TimeZoneBar *m_zoneBar = nullptr;
    PanelFooter *m_footer = nullptr;
    HelpOverlay *m_help = nullptr;
    PanelFrame *m_frame = nullptr;
};

} // namespace tarvel
