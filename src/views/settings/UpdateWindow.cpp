/*
 * Mirrors the Updater in one window that keeps no state beyond its widgets. A state change runs
 * refresh(), and a request for attention runs present(), which refreshes before it shows. The
 * updater is held by a QPointer, so each use checks that it still exists.
 */
#include "views/settings/UpdateWindow.h"

#include "models/Updater.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvel {
namespace {
constexpr int kWidth = 360;
} // namespace

UpdateWindow::UpdateWindow(Updater &updater, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
    , m_updater(&updater)
    , m_status(new QLabel(this))
    , m_notes(new QLabel(this))
    , m_download(new QPushButton(QStringLiteral("Open Download Page"), this))
    , m_close(new QPushButton(QStringLiteral("Close"), this)) {
    setWindowTitle(QStringLiteral("Software Update"));
    // With the width fixed, adjustSize() in refresh() only fits the height to the wrapped text.
    setFixedWidth(kWidth);
    // The feed is someone else's text: never markup, never a link we did not check.
    for (QLabel *label : {m_status, m_notes}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_download);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_notes);
    layout->addLayout(buttons);

    connect(m_download, &QPushButton::clicked, this, [this] {
        if (m_updater) m_updater->openDownloadPage();
        // hide() sends no close event, so this path does not run dismiss() as the Close button
        // does.
        hide();
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(&updater, &Updater::stateChanged, this, &UpdateWindow::refresh);
    connect(&updater, &Updater::activationRequested, this, &UpdateWindow::present);
    refresh();
}

void UpdateWindow::checkForUpdates() {
    if (!m_updater) return;
    // Started first, so the refresh in present() already reads the state of this check.
    m_updater->checkForUpdates();
    present();
}

void UpdateWindow::present() {
    refresh();
    show();
    raise();
    activateWindow();
}

QString UpdateWindow::statusText() const {
    return m_status->text();
}

bool UpdateWindow::offersDownload() const {
    // Asks whether the button would show if the window did, so the answer also holds while the
    // window is hidden.
    return m_download->isVisibleTo(this);
}

void UpdateWindow::closeEvent(QCloseEvent *event) {
    if (m_updater) m_updater->dismiss();
    event->accept();
}

void UpdateWindow::refresh() {
    if (!m_updater) return;
    const bool found = m_updater->state() == Updater::State::updateAvailable;
    m_status->setText(m_updater->statusText());
    // Without a found update the notes are emptied, so those of an earlier result do not linger.
    m_notes->setText(found ? m_updater->lastResult().notes : QString());
    m_notes->setVisible(found && !m_notes->text().isEmpty());
    m_download->setVisible(found);
    adjustSize();
}

} // namespace tarvel
