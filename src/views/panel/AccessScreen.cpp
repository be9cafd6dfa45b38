/*
 * Shows a wrapped message with one button under it, both painted by the widget itself, and emits
 * buttonClicked when a left press and its release both land on the button. The geometry starts
 * from the text: the measured message places the button, and the button's bottom edge gives the
 * widget its height. Painting and hit testing share the same rectangles. Text that changes after
 * construction therefore needs the height set again, as setFolder does.
 */
#include "views/panel/AccessScreen.h"

#include "views/common/Fonts.h"
#include "views/common/ViewLook.h"
#include "views/panel/PanelView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace tarvel {

namespace {

constexpr qreal kPadding = 16;
constexpr qreal kSpacing = 10;
constexpr QSizeF kButtonPadding{10, 4};
constexpr qreal kButtonRadius = 5;
constexpr qreal kButtonLine = 0.5;
constexpr qreal kPressedOpacity = 0.6;
// Used both to measure the message and to draw it. With different flags the lines could wrap
// differently from the height reserved for them.
constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont screenFont() {
    return Fonts::body();
}

} // namespace

AccessScreen::AccessScreen(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind) {
    // The panel's width never changes, so the wrapped text's height is known up front.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(heightForWidth(PanelView::kWidth));
    setAccessibleName(message());
}

void AccessScreen::setFolder(const QString &folder) {
    // An empty path keeps the folder named so far, and an unchanged one skips the new layout.
    if (folder.isEmpty() || folder == m_folder) return;
    m_folder = folder;
    // A longer path can wrap onto one more line, which moves the button down and makes the widget
    // taller.
    setFixedHeight(heightForWidth(PanelView::kWidth));
    setAccessibleName(message());
    update();
}

// Used for measuring and painting. The accessible name comes from message(), so it stays free of
// these invisible joiners.
QString AccessScreen::drawnMessage() const {
    // The folder's path stays whole on its line: no break after its slashes.
    return message().replace(u'/', QStringLiteral("/\u2060"));
}

QString AccessScreen::message() const {
    switch (m_kind) {
    case Kind::request:
        return QStringLiteral("Tarvel needs access to your calendars.");
    case Kind::denied:
        return QStringLiteral("Calendar access is turned off: Tarvel cannot read or write its "
                              "calendar folder, %1. Give yourself read and write access to it.")
            .arg(m_folder);
    }
    return {};
}

QString AccessScreen::buttonText() const {
    switch (m_kind) {
    case Kind::request:
        return QStringLiteral("Allow Calendar Access");
    case Kind::denied:
        return QStringLiteral("Open Calendar Folder");
    }
    return {};
}

QRectF AccessScreen::messageRect(qreal width) const {
    const qreal inner = std::max<qreal>(0, width - 2 * kPadding);
    // Wrapped over as many lines as it needs, never cut.
    const QRectF bounds = QFontMetricsF(screenFont())
                              .boundingRect(QRectF(0, 0, inner, 1e6), kWrapFlags, drawnMessage());
    // Returns the full inner width instead of the measured one, so that drawing wraps at the width
    // the height was measured for.
    return {kPadding, kPadding, inner, bounds.height()};
}

QRectF AccessScreen::buttonRect(qreal width) const {
    const QFontMetricsF metrics(screenFont());
    const QSizeF size(metrics.horizontalAdvance(buttonText()) + 2 * kButtonPadding.width(),
                      metrics.height() + 2 * kButtonPadding.height());
    return {QPointF(kPadding, messageRect(width).bottom() + kSpacing), size};
}

QRectF AccessScreen::buttonRect() const {
    return buttonRect(width());
}

int AccessScreen::heightForWidth(int width) const {
    // Rounds up so that a fraction of a pixel isn't cut from the bottom padding: 97.2 becomes 98.
    return qCeil(buttonRect(width).bottom() + kPadding);
}

QSize AccessScreen::sizeHint() const {
    // The panel's width, which it always has: before the first layout the widget's own
    // width is a placeholder.
    return {PanelView::kWidth, heightForWidth(PanelView::kWidth)};
}

void AccessScreen::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(screenFont());
    painter.setPen(look.color(Theme::pickText));
    painter.drawText(messageRect(width()), kWrapFlags, drawnMessage());

    const QRectF button = buttonRect();
    // Applies to what is drawn from here on, the button and its label. The message above is
    // already painted at full strength.
    painter.setOpacity(m_pressed ? kPressedOpacity : 1);
    QColor label;
    if (m_kind == Kind::request) {
        // The prominent style: the accent colour under the label.
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.color(Theme::pickAccent));
        painter.drawRoundedRect(button, kButtonRadius, kButtonRadius);
        label = look.color(Theme::pickOnAccent);
    } else {
        // A stroke is centred on its path, so the path moves in by half the line, 0.25 on each
        // side, to keep the edge inside the button.
        const QRectF edge =
            button.adjusted(kButtonLine / 2, kButtonLine / 2, -kButtonLine / 2, -kButtonLine / 2);
        painter.setPen(QPen(look.hairlineColor(), kButtonLine));
        painter.setBrush(look.subtleFill());
        painter.drawRoundedRect(edge, kButtonRadius, kButtonRadius);
        label = look.color(Theme::pickText);
    }
    painter.setPen(label);
    painter.drawText(button, Qt::AlignCenter | Qt::TextSingleLine, buttonText());
}

void AccessScreen::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton && buttonRect().contains(event->position());
    if (!m_pressed) return QWidget::mousePressEvent(event);
    update();
    event->accept();
}

void AccessScreen::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    event->accept();
    // Releasing outside the button cancels the click. The pressed look is reset before the signal,
    // so slots run with the button back at rest.
    if (buttonRect().contains(event->position())) emit buttonClicked();
}

} // namespace tarvel
