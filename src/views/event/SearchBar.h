#pragma once

#include "platform/calendar/CalendarRecords.h"
#include "views/common/AccessibleItems.h"
#include "views/common/FieldRow.h"

#include <QIcon>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QMenu;

namespace tarvel {

class PanelModel;
class ViewLook;

// The strip at the top of the panel while a search runs: the search field bound to the
// model's search text with its clear button, the scope menu that limits the search to one
// calendar, and the hint for the keys of search mode, which the panel's key map handles.
class SearchBar final : public QWidget, public AccessibleItemSource {
    Q_OBJECT
public:
    static constexpr qreal kSidePadding = 10;
    static constexpr qreal kTopPadding = 10;
    static constexpr qreal kBottomPadding = 2;
    static constexpr qreal kSpacing = 6;
    static constexpr qreal kRowHeight = 28;
    static constexpr qreal kRowPadding = FieldRow::kPadding;
    static constexpr qreal kRowSpacing = 7;
    static constexpr qreal kRowRadius = FieldRow::kRadius;
    static constexpr qreal kIconSize = FieldRow::kIconSize;
    static constexpr qreal kFieldFontSize = 13;
    static constexpr qreal kScopeFontSize = 10.5;
    static constexpr qreal kScopePadding = 2;
    static constexpr qreal kScopeSpacing = 4;
    static constexpr qreal kBorderWidth = FieldRow::kBorderWidth;
    static constexpr qreal kBorderOpacity = FieldRow::kBorderOpacity;
    static constexpr int kSwatchSide = 10;
    static constexpr int kSwatchInset = 1;

    // --- rules
    // The chosen calendar's title; "All calendars" for none or a calendar no longer offered.
    [[nodiscard]] static QString scopeName(const std::optional<QString> &calendarID,
                                           const QList<CalendarPtr> &calendars);
    [[nodiscard]] static QString hintText();
    // A circle 8 across in a 10-point image, in the calendar's own colour (grey for none).
    [[nodiscard]] static QIcon calendarSwatch(const QString &color);

    explicit SearchBar(PanelModel &model, QWidget *parent = nullptr);
    ~SearchBar() override;

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    // The scope menu as it is about to be shown, built afresh from the model.
    QMenu *scopeMenu();
    // In the bar's coordinates; the clear button's is empty while there is no text.
    [[nodiscard]] QRectF fieldRowRect() const;
    [[nodiscard]] QRectF clearButtonRect() const;
    [[nodiscard]] QRectF scopeButtonRect() const;
    // The scope's name as drawn, cut at its end before it reaches the key hint.
    [[nodiscard]] QString shownScopeName() const;
    [[nodiscard]] QRectF hintRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The field, then the clear button, the scope menu and the keys' hint.
    [[nodiscard]] bool accessibleKeepsWidgets() const override { return true; }
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Target { none, clear, scope };

    void onSearchTextChanged();
    void relayout();
    [[nodiscard]] Target targetAt(const QPointF &point) const;
    [[nodiscard]] qreal scopeRowTop() const;
    [[nodiscard]] qreal scopeRowHeight() const;
    [[nodiscard]] QString currentScopeName() const;
    [[nodiscard]] qreal scopeNameLeft() const;

    PanelModel &m_model;
    QLineEdit *m_field = nullptr; // child
    QMenu *m_menu = nullptr;      // child
    Target m_pressed = Target::none;
};

} // namespace tarvel
