/*
 * Checks the picture that QtTrayStatusItem hands to its child QSystemTrayIcon, read from the icon
 * itself so that no visible tray is needed.
 */
#include "platform/statusitem/QtTrayStatusItem.h"

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

QImage shown(const QtTrayStatusItem &item, int size) {
    const auto *tray = item.findChild<QSystemTrayIcon *>();
    // The fixed format matters because QImage's comparison also looks at the format. Without a
    // tray child the result is a null image, which fails the size check.
    return tray ? tray->icon()
                      .pixmap(size, size)
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                : QImage();
}

TEST(QtTrayStatusItemTest, HasATransparentIconBeforeAnyImage) {
    QtTrayStatusItem item;
    const QImage image = shown(item, 22);
    ASSERT_EQ(image.size(), QSize(22, 22));
    EXPECT_EQ(image.pixelColor(11, 11).alpha(), 0);
}

TEST(QtTrayStatusItemTest, DrawsTheTemplateToReadOnAnyTrayOrInTheTint) {
    QPainterPath block;
    block.addRect(0, 0, 10, 10);
    const StatusIcon icon(QStringLiteral("test-block"), QSizeF(10, 10), block, {});
    // One item serves both rounds, so the red image must fully replace the untinted one at each
    // size.
    QtTrayStatusItem item;
    for (const std::optional<QColor> tint :
         {std::optional<QColor>(), std::optional(QColor(Qt::red))}) {
        item.setImage(icon, tint);
        for (const int size : {16, 22, 32})
            EXPECT_EQ(shown(item, size), icon.image(size, tint)) << size;
    }
}

} // namespace
} // namespace tarvel
