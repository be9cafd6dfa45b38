#pragma once

#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;
class QRectF;

namespace tarvel {

class ViewLook;

// A key shown as a small cap next to a hint ("?" beside "Shortcuts", the "I" of the
// invitations banner). The key text is shown as given; callers name keys through KeyLabel.
class KeyCap final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMinTextSide = 15;
    static constexpr qreal kHorizontalPadding = 2;
    static constexpr qreal kHeight = kMinTextSide;
    static constexpr qreal kCornerRadius = 4;
    static constexpr qreal kBorderWidth = 0.5;
    static constexpr qreal kFontSize = 9.5;

    explicit KeyCap(const QString &key, QWidget *parent = nullptr);

    [[nodiscard]] const QString &key() const { return m_key; }
    void setKey(const QString &key);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The cap's exact size for a key; views that paint caps themselves use these two.
    [[nodiscard]] static QSizeF capSize(const QString &key);
    static void paint(QPainter &painter, const QRectF &rect, const QString &key,
                      const ViewLook &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
};

} // namespace tarvel
