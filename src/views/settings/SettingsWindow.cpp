/*
 * Builds the settings window on the first show() and brings the same one forward on later calls.
 * The store has to be set first, since without it show() does nothing.
 */
#include "views/settings/SettingsWindow.h"

#include "views/settings/SettingsView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace tarvel {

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
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The store and services are read only here, so setting others later leaves an existing
        // window as it is.
        auto *view = new SettingsView(*m_store, m_services, window);
        layout->addWidget(view);
        window->setFixedSize(view->size());
        m_view = view;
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
        // Raising and activating also bring forward a window that is already open behind others.
        m_window->activateWindow();
    }
}

SettingsView *SettingsWindow::view() const {
    return qobject_cast<SettingsView *>(m_view.data());
}

// The view goes with its parent window. While the store stays set, a later show() builds a new
// window.
void SettingsWindow::reset() {
    delete m_window;
    m_window = nullptr;
    m_view = nullptr;
}

} // namespace tarvel
