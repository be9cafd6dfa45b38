#include "platform/statusitem/QtTrayStatusItem.h"

#include "platform/statusitem/StatusMenuWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tarvel {
namespace {

// The tray's tool tip is a QToolTip, which guesses rich text: say so explicitly and
// escape, so that an invitation's title can never be markup.
QString richToolTip(const QString &plain) {
    QString escaped = plain.toHtmlEscaped();
    escaped.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>");
}

// The sizes XEmbed trays commonly give an icon; Qt picks the nearest.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

} // namespace

QtTrayStatusItem::QtTrayStatusItem(QObject *parent)
    : StatusItem(parent)
    , m_tray(new QSystemTrayIcon(this)) {
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                const QPoint point = QCursor::pos();
                const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
                switch (reason) {
                case QSystemTrayIcon::Trigger:
                    Q_EMIT clicked({Qt::LeftButton, modifiers, point});
                    break;
                case QSystemTrayIcon::Context:
                    if (m_menuProvider)
                        popUpMenu(m_menuProvider(), point);
                    else
                        Q_EMIT clicked({Qt::RightButton, modifiers, point});
                    break;
                default:
                    break;
                }
            });
    // Qt refuses to show a tray icon without an image: a transparent square until one comes.
    showImage();
    m_tray->show();
}

QtTrayStatusItem::~QtTrayStatusItem() = default;

void QtTrayStatusItem::setTitle(const QString &title, std::optional<QColor> colour) {
    // An XEmbed tray icon is a fixed square; the tool tip carries the information.
    Q_UNUSED(title);
    Q_UNUSED(colour);
}

void QtTrayStatusItem::setImage(const StatusIcon &icon, std::optional<QColor> tint) {
    if (m_image == icon && m_tint == tint) return;
    m_image = icon;
    m_tint = tint;
    showImage();
}

void QtTrayStatusItem::showImage() {
    // A tray icon without an image would vanish: a null icon draws a transparent square.
    // The tray's colour is unknown, so the icon is drawn to read on any.
    QIcon pixmaps;
    for (const int size : kIconSizes)
        pixmaps.addPixmap(QPixmap::fromImage(m_image.image(size, m_tint)));
    m_tray->setIcon(pixmaps);
}

void QtTrayStatusItem::setToolTip(const QString &text) {
    m_tray->setToolTip(richToolTip(text));
}

void QtTrayStatusItem::setMenuProvider(MenuProvider provider) {
    m_menuProvider = std::move(provider);
}

void QtTrayStatusItem::popUpMenu(const StatusMenu &menu, QPoint globalPoint) {
    makeStatusMenuWidget(menu)->popup(globalPoint);
}

std::optional<QRect> QtTrayStatusItem::buttonGeometry() const {
    const QRect geometry = m_tray->geometry();
    if (geometry.isEmpty()) return std::nullopt;
    return geometry;
}

bool QtTrayStatusItem::isShown() const {
    return QSystemTrayIcon::isSystemTrayAvailable() && m_tray->isVisible();
}

} // namespace tarvel
