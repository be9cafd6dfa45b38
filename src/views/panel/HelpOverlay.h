#pragma once

#include "views/common/AccessibleItems.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace tarvel {

class ViewLook;

// The keyboard help sheet: an opaque, scrolling list of the panel's keys in sections, with
// "Done". It only shows the keys; the panel's key map handles them.
class HelpOverlay final : public QAbstractScrollArea, public AccessibleItemSource {
    Q_OBJECT
public:
    struct Row {
        QString keys;
        QString description;
    };
    struct Section {
        QString title;
        QList<Row> rows;
    };
    // Where one row lies in the sheet's content (before scrolling).
    struct RowGeometry {
        QRectF keys;
        QRectF description;
    };

    static constexpr qreal kPadding = 16;
    static constexpr qreal kKeyColumnWidth = 110;

    HelpOverlay(std::function<void()> dismiss, QList<Section> sections, QWidget *parent = nullptr);

    [[nodiscard]] const QList<Section> &sections() const { return m_sections; }
    void setSections(QList<Section> sections);
    // A note shown as the tooltip of the row with these key texts.
    void setRowToolTips(QHash<QString, QString> byKeys);
    [[nodiscard]] QString rowToolTip(const QString &keys) const { return m_toolTips.value(keys); }
    // Row by row, in section order.
    [[nodiscard]] QList<RowGeometry> rowGeometry() const;
    // The "Done" button, in the sheet's own coordinates.
    [[nodiscard]] QRectF doneRect() const;
    [[nodiscard]] qreal contentHeight() const;

    // A table of keys and what they do, each key described by its section; "Done" after it.
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Table; }
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;
    [[nodiscard]] int accessibleColumns() const override { return 2; }
    [[nodiscard]] int accessibleRows() const override;
    [[nodiscard]] QList<AccessibleItem> accessibleColumnHeaders() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Layout;
    [[nodiscard]] Layout layout() const;
    void updateScrollRange();
    void paintIndicator(QPainter &painter, const ViewLook &look) const;

    std::function<void()> m_dismiss;
    QList<Section> m_sections;
    QHash<QString, QString> m_toolTips;
    bool m_donePressed = false;
};

} // namespace tarvel
