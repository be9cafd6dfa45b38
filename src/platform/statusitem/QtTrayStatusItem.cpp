#include "platform/statusitem/QtTrayStatusItem.h"

#include "platform/statusitem/StatusMenuWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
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

QImage tinted(const QImage &image, const QColor &colour) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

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
    m_tray->show();
}

QtTrayStatusItem::~QtTrayStatusItem() = default;

void QtTrayStatusItem::setTitle(const QString &title, std::optional<QColor> colour) {
    // An XEmbed tray icon is a fixed square; the tool tip carries the information.
    Q_UNUSED(title);
    Q_UNUSED(colour);
}

void QtTrayStatusItem::setImage(const QImage &image, std::optional<QColor> tint) {
    if (m_image == image && m_tint == tint) return;
    m_image = image;
    m_tint = tint;
    if (image.isNull()) {
        // A tray icon without an image would vanish; keep a transparent square instead.
        QPixmap empty(22, 22);
        empty.fill(Qt::transparent);
        m_tray->setIcon(QIcon(empty));
        return;
    }
    const QColor colour = tint.value_or(QGuiApplication::palette().color(QPalette::WindowText));
    m_tray->setIcon(QIcon(QPixmap::fromImage(tinted(image, colour))));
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
