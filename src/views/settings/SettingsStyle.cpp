/*
 * Supplies the building blocks of the settings pages: labels, framed sections, a scrolling page,
 * and colours taken from the palette. New widgets are made under the parent passed in, which owns
 * them, and Section and Page merely point at the parts a caller fills. Labels follow the palette
 * through colour roles; a colour that has to be computed is kept current with followPalette().
 */
#include "views/settings/SettingsStyle.h"

#include "core/look/LookColors.h"
#include "views/common/Fonts.h"
#include "views/common/QtColors.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvel::SettingsStyle {

// The level's alpha replaces whatever alpha the palette colour had; it is not multiplied with it.
QColor textColor(const QWidget *widget, Level level) {
    QColor color = widget->palette().color(QPalette::WindowText);
    switch (level) {
    case Level::primary:
        break;
    case Level::secondary:
        color.setAlphaF(0.6);
        break;
    case Level::tertiary:
        color.setAlphaF(0.35);
        break;
    }
    return color;
}

namespace {

// Being a child of the widget it watches, the follower is deleted with it and needs no other
// owner.
class PaletteFollower final : public QObject {
public:
    PaletteFollower(QWidget *widget, std::function<void()> restyle)
        : QObject(widget)
        , m_restyle(std::move(restyle)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // Sent once the widget's palette has changed, also when the application's did.
        if (event->type() == QEvent::PaletteChange) m_restyle();
        // False lets the event go on to the widget, which has to handle its palette change too.
        return false;
    }

private:
    std::function<void()> m_restyle;
};

} // namespace

void followPalette(QWidget *widget, std::function<void()> restyle) {
    // Has to come before the move below, which may leave `restyle` empty.
    restyle();
    new PaletteFollower(widget, std::move(restyle));
}

QColor errorColor(const QPalette &palette) {
    const bool dark = QtColors::isDark(palette);
    // Channels run from 0 to 1: the dark palette starts from red 255, 69, 58 and the light one
    // from 215, 0, 21.
    const RGB red = dark ? RGB{1.0, 69 / 255.0, 58 / 255.0} : RGB{215 / 255.0, 0, 21 / 255.0};
    const QList<RGB> surfaces{QtColors::toRGB(palette.color(QPalette::Window)),
                              QtColors::toRGB(palette.color(QPalette::Base))};
    return QtColors::toQColor(red.adjusted(surfaces, dark, ContrastTargets::warning));
}

// Secondary and tertiary look alike here, as both take the placeholder role; textColor() tells
// them apart by alpha.
QLabel *label(const QString &text, QWidget *parent, Level level, bool caption) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (caption) label->setFont(Fonts::caption());
    // A role rather than a colour, so the label follows the desktop turning dark or light.
    if (level != Level::primary) label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *caption(const QString &text, QWidget *parent) {
    QLabel *result = label(text, parent, Level::secondary, true);
    result->setWordWrap(true);
    return result;
}

Section section(const QString &header, const QString &footer, QWidget *parent) {
    auto *widget = new QWidget(parent);
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel *title = label(header, widget);
    // Changes a copy of the label's font, so that family and size stay as they are and only the
    // weight differs.
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    auto *box = new QFrame(widget);
    box->setFrameShape(QFrame::StyledPanel);
    // Without this the frame would not paint the background role set next.
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Base);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(10, 8, 10, 8);
    rows->setSpacing(8);
    column->addWidget(box);
    // With no footer no label is added, so no empty line or spacing hangs under the box.
    if (!footer.isEmpty()) column->addWidget(caption(footer, widget));
    // `rows` belongs to the box, so widgets added to it become the box's children, whatever parent
    // they were made with.
    return {widget, rows};
}

Page scrollingPage(QWidget *tab) {
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(tab);
    // The body then follows the viewport's width, which lets word-wrapped labels wrap anew.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(16);
    // The body already has its layout at this point, as QScrollArea requires; the scroll area now
    // owns it.
    scroll->setWidget(body);
    return {body, column};
}

} // namespace tarvel::SettingsStyle
