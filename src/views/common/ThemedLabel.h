#pragma once

#include "core/look/Theme.h"

#include <QLabel>

namespace tarvel {

// Plain text in one of the look's colours, resolved each time it is drawn, so it follows a
// change of theme or appearance without being rebuilt. Never markup: titles and names come
// from other people.
class ThemedLabel final : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString &text, const QFont &font, Theme::Picker picker,
                QWidget *parent = nullptr);

    void setPicker(Theme::Picker picker);
    [[nodiscard]] Theme::Picker picker() const { return m_picker; }
    // The colour it draws with now.
    [[nodiscard]] QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme::Picker m_picker;
};

} // namespace tarvel
