#pragma once

#include "views/common/AccessibleItems.h"
#include "views/common/FieldRow.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <chrono>

class QLineEdit;

namespace tarvel {

class EntryPreviewCard;
class PanelModel;
class ViewLook;

// The strip at the top of the panel through which an event is typed as one sentence: idle,
// a "New event" button; while an entry is open, the field bound to the model's entry text,
// the live preview and a hint. The keys an entry needs (Return, Escape) belong to the
// panel's key map, which sees every key before the field.
class EntryBar final : public QWidget, public AccessibleItemSource {
    Q_OBJECT
public:
    static constexpr qreal kSidePadding = 10;
    static constexpr qreal kTopPadding = 10;
    static constexpr qreal kEnteringBottomPadding = 4;
    static constexpr qreal kRowHeight = 28;
    static constexpr qreal kRowPadding = FieldRow::kPadding;
    static constexpr qreal kRowSpacing = 7;
    static constexpr qreal kRowRadius = FieldRow::kRadius;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kIconSize = FieldRow::kIconSize;
    static constexpr qreal kButtonFontSize = 12.5;
    static constexpr qreal kFieldFontSize = 13;
    static constexpr qreal kHintFontSize = 10.5;
    static constexpr qreal kHintPadding = 2;
    static constexpr qreal kBorderWidth = FieldRow::kBorderWidth;
    static constexpr qreal kBorderOpacity = FieldRow::kBorderOpacity;
    // After the field has the focus, the caret goes to the end of a pre-filled text.
    static constexpr std::chrono::milliseconds kCaretDelay{100};

    [[nodiscard]] static QString prompt(bool editing);
    [[nodiscard]] static QString hint(bool editing);

    explicit EntryBar(PanelModel &model, QWidget *parent = nullptr);
    ~EntryBar() override;

    [[nodiscard]] bool isEntering() const;
    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] EntryPreviewCard *card() const { return m_card; }
    // In the bar's coordinates.
    [[nodiscard]] QRectF rowRect() const;
    [[nodiscard]] QRectF hintRect() const;
    [[nodiscard]] QString iconName() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The field and the card, then the "New event" button or, while typing, the hint.
    [[nodiscard]] bool accessibleKeepsWidgets() const override { return true; }
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Rewriting an event rather than making a new one.
    [[nodiscard]] bool isEditing() const;
    void onEntryModeChanged();
    void onEntryTextChanged();
    void relayout();
    void scheduleFocus();
    [[nodiscard]] qreal hintHeight(qreal width) const;
    [[nodiscard]] qreal cardHeight(qreal width) const;
    void paintIdle(QPainter &painter, const ViewLook &look);
    void paintEntering(QPainter &painter, const ViewLook &look);

    PanelModel &m_model;
    QLineEdit *m_field = nullptr;       // child
    EntryPreviewCard *m_card = nullptr; // child
    bool m_entering = false;
    bool m_pressed = false;
};

} // namespace tarvel
