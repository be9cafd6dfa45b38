#pragma once

#include "views/common/AccessibleItems.h"

#include <QPoint>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tarvel {

class PanelModel;

// The panel's footer: the toast, or the "Shortcuts" button while there is none; the
// calendar-set button; the gear button. The menus are the panel view's to show.
class PanelFooter final : public QWidget, public AccessibleItemSource {
    Q_OBJECT
public:
    enum class Button { shortcuts, calendarSet, gear };

    static constexpr qreal kFontSize = 11.5;
    static constexpr int kToastFadeMs = 200;
    // A toast too long for its room beside the buttons takes the whole width, on up to
    // this many lines, and is cut in the middle only beyond them.
    static constexpr int kToastLines = 2;

    explicit PanelFooter(PanelModel &model, QWidget *parent = nullptr);

    // The calendar-set button's text: the active set's name, "All calendars" without sets.
    [[nodiscard]] QString setName() const;
    // That name as drawn, cut at its end where it would crowd the "Shortcuts" button.
    [[nodiscard]] QString shownSetName() const;
    // The toast as drawn (whole, or cut in the middle beyond two lines), while one is on
    // screen, also fading out.
    [[nodiscard]] std::optional<QString> shownToast() const;
    [[nodiscard]] qreal toastOpacity() const { return m_toastOpacity; }
    [[nodiscard]] QRectF toastRect() const;
    // None for the "Shortcuts" button while a toast takes its place, and for the other two
    // while a long toast takes the whole width.
    [[nodiscard]] std::optional<QRectF> buttonRect(Button button) const;
    [[nodiscard]] static QString toolTip(Button button);

    // The toast's status line first, whether or not one shows, so its place stays put.
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::ToolBar; }
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;
    // The "?" cap of the "Shortcuts" button, while it is shown.
    [[nodiscard]] std::optional<QRectF> keyCapRect() const;

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void shortcutsClicked();
    // At the pointer, in global coordinates.
    void setMenuRequested(QPoint globalPosition);
    void appMenuRequested(QPoint globalPosition);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Layout;
    [[nodiscard]] static qreal lineHeight();
    // The toast wrapped to the width: whole within two lines, else cut in the middle.
    [[nodiscard]] static QString wrappedToast(const QString &toast, qreal width, int *lines);
    [[nodiscard]] Layout layout() const;
    [[nodiscard]] std::optional<Button> buttonAt(QPointF point) const;
    void onToastChanged();
    void fadeTo(qreal opacity);
    void onFadeFinished();

    PanelModel &m_model;
    QVariantAnimation *m_fade = nullptr; // child
    std::optional<QString> m_toast;      // kept while it fades out
    qreal m_toastOpacity = 0;
    std::optional<Button> m_pressed;
};

} // namespace tarvel
