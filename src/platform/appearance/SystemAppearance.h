#pragma once

#include <QObject>

namespace tarvel {

// The desktop's appearance settings that override or feed the user's look.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemAppearance() override = default;

    // Light or dark for LookMode "auto".
    [[nodiscard]] virtual bool prefersDark() const = 0;
    [[nodiscard]] virtual bool increaseContrast() const = 0;
    [[nodiscard]] virtual bool reduceTransparency() const = 0;

signals:
    void prefersDarkChanged();
    void increaseContrastChanged();
    void reduceTransparencyChanged();
};

} // namespace tarvel
