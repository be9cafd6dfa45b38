#pragma once

#include "core/calendar/UserCalendar.h"
#include "platform/calendar/CalendarRecords.h"
#include "views/event/EventEditForm.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tarvel {

class PanelModel;

// One agenda event in its own window beside the row: the details, which a click or
// Ctrl+E turns into the edit form while the model says the pop-up is editing.
class EventDetailPopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kPadding = 14;

    using OpenLink = std::function<void(const QUrl &)>;

    EventDetailPopover(EventPtr event, PanelModel &model, OpenLink openLink,
                       QWidget *parent = nullptr);

    // The text rules, on the event and the user's calendar.
    [[nodiscard]] static QString timeText(const Event &event, const UserCalendar &calendar);
    [[nodiscard]] static QString durationText(qint64 minutes);
    [[nodiscard]] static std::optional<QString> myResponse(const Event &event);
    [[nodiscard]] static QStringList metaTexts(const Event &event);
    [[nodiscard]] static QString titleText(const Event &event);

    // A click on the details, or Ctrl+E: asks the model to edit, unless it already does.
    void beginEdit();

    [[nodiscard]] const EventPtr &event() const { return m_event; }
    [[nodiscard]] bool showsForm() const { return m_form != nullptr; }
    [[nodiscard]] EventEditForm *form() const { return m_form; }
    [[nodiscard]] QWidget *details() const { return m_details; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    [[nodiscard]] QWidget *makeDetails();

    EventPtr m_event;
    PanelModel &m_model;
    OpenLink m_openLink;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_details;
    QPointer<EventEditForm> m_form;
};

} // namespace tarvel
