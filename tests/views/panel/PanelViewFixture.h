#pragma once

// Panel views over a real panel model and folder store, drawn offscreen with a look of
// their own in a light or a dark appearance.

#include "../../models/PanelModelFixture.h"

#include "views/common/ViewLook.h"

#include "ViewTestSupport.h"

#include <QPainter>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarvel::testing {

class PanelViewFixture : public PanelModelFixture {
protected:
    static void SetUpTestSuite() { test::pinRenderEnvironment(); }

    // A window of the given size drawing with m_look; views are made its children.
    QWidget &window(QSize size) {
        if (!m_window) {
            m_window = std::make_unique<QWidget>();
            m_look.attach(m_window.get());
        }
        m_window->resize(size);
        return *m_window;
    }

    void setDark(bool dark) { m_look.setDark(dark); }

    [[nodiscard]] QColor background() const { return m_look.color(Theme::pickBackground); }
    [[nodiscard]] QColor color(Theme::Picker picker) const { return m_look.color(picker); }
    [[nodiscard]] static QColor withAlpha(QColor color, qreal alpha) {
        color.setAlphaF(float(alpha));
        return color;
    }
    // The colour a translucent tint shows over the background.
    [[nodiscard]] QColor tinted(Theme::Picker picker, qreal alpha) const {
        return test::over(withAlpha(color(picker), alpha), background());
    }

    // The first agenda row of an event or reminder with this title.
    [[nodiscard]] PanelModel::AgendaRow row(const QString &title,
                                            std::optional<QDateTime> day = std::nullopt) {
        for (const PanelModel::AgendaRow &r : model().allRows()) {
            const QString &t = r.event() ? r.event()->title() : r.reminder()->title;
            if (t == title && (!day || r.day == *day)) return r;
        }
        ADD_FAILURE() << "no row titled " << title.toStdString();
        return {};
    }

    // A view's image over the background, by itself.
    [[nodiscard]] QImage paintOver(QSize size, const std::function<void(QPainter &)> &paint) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(background());
        QPainter painter(&image);
        paint(painter);
        painter.end();
        return image;
    }

    [[nodiscard]] QImage renderWindow() { return test::render(*m_window, 1, background()); }

    ~PanelViewFixture() override { m_window.reset(); }

    ViewLook m_look;
    std::unique_ptr<QWidget> m_window;
};

} // namespace tarvel::testing
