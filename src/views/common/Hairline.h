#pragma once

#include <QWidget>

namespace tarvel {

// A separator line in the hairline colour: half a point high, one point with strong text.
class Hairline final : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarvel
