#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

namespace tarvel {

// What the panel's middle shows without calendar access: a line on why, and the button
// that asks for access or leads to where it is turned back on.
class AccessScreen final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { request, denied };

    explicit AccessScreen(Kind kind, QWidget *parent = nullptr);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The calendar folder as the user would type it, named on the denied screen.
    void setFolder(const QString &folder);
    [[nodiscard]] const QString &folder() const { return m_folder; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] QString buttonText() const;
    [[nodiscard]] QRectF buttonRect() const;

    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void buttonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QString drawnMessage() const;
    [[nodiscard]] QRectF messageRect(qreal width) const;
    [[nodiscard]] QRectF buttonRect(qreal width) const;

    Kind m_kind;
    QString m_folder = QStringLiteral("~/.local/share/calendars");
    bool m_pressed = false;
};

} // namespace tarvel
