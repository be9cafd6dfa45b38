#include "views/settings/SettingsWindow.h"

#include "views/settings/SettingsView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

namespace tarvel {

namespace {

// Qt appends the application's display name to the title it hands the window system
// whenever the window is shown; this title names the program already, so the name is set
// aside meanwhile.
void showWithOwnTitle(QWidget *window) {
    const QString displayName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(window->windowTitle());
    window->show();
    QGuiApplication::setApplicationDisplayName(displayName);
}

} // namespace

void SettingsWindow::show(std::optional<SettingsTab> tab) {
    if (!m_window && m_store) {
        auto *window =
            new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                     Qt::CustomizeWindowHint);
        window->setWindowTitle(QStringLiteral("Tarvel Settings"));
        // As other settings windows on Linux close.
        for (const QKeySequence &keys :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto *shortcut = new QShortcut(keys, window);
            QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
        }
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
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
        if (tab) view()->setTab(*tab);
        showWithOwnTitle(m_window);
        m_window->raise();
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
