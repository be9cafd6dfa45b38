#pragma once

#include "views/common/AccessibleItems.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

namespace tarvel {

class PanelModel;

// The panel's header: the shown month and year, the pin mark, and the search, previous
// month, today and next month buttons.
class PanelHeader final : public QWidget, public AccessibleItemSource {
    Q_OBJECT
public:
    enum class Button { search, previousMonth, today, nextMonth };

    explicit PanelHeader(PanelModel &model, QWidget *parent = nullptr);

    // The month name and the year of the day the grid shows.
    [[nodiscard]] QString monthText() const;
    [[nodiscard]] QString yearText() const;
    [[nodiscard]] QRectF buttonRect(Button button) const;
    // The pin mark, while pinned.
    [[nodiscard]] std::optional<QRectF> pinRect() const;
    [[nodiscard]] static QString toolTip(Button button);
    [[nodiscard]] static QString accessibleName(Button button);

    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::ToolBar; }
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Layout;
    [[nodiscard]] Layout layout() const;
    [[nodiscard]] std::optional<Button> buttonAt(QPointF point) const;
    void run(Button button);

    PanelModel &m_model;
    std::optional<Button> m_pressed;
};

} // namespace tarvel
