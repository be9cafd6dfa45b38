#include "views/settings/SettingsWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tarvel {

namespace {
// The tab view's fixed frame plus its top padding.
constexpr int kContentWidth = 520;
constexpr int kContentHeight = 600 + 4;
} // namespace

SettingsWindow &SettingsWindow::shared() {
    static SettingsWindow instance;
    return instance;
}

void SettingsWindow::show() {
    if (!m_window && m_store) {
        auto *window =
            new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                     Qt::CustomizeWindowHint);
        window->setWindowTitle(QStringLiteral("Tarvel Settings"));
        window->setFixedSize(kContentWidth, kContentHeight);
        // Kept for the life of the process: closing only hides it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        m_window = window;
    }
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}

} // namespace tarvel
