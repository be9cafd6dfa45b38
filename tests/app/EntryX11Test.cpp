/*
 * Drives a real panel with synthetic X key presses and checks that a typed sentence becomes an
 * event in the store and a file on disk. The test builds the controller over the fixture's model,
 * shows the panel, types, presses Return and then looks the event up. Key presses reach the panel
 * asynchronously through the X server, so each stage waits for its effect before the next one
 * starts.
 */
#include "app/PanelController.h"

#include "../models/PanelModelFixture.h"
#include "PanelTestSupport.h"
#include "QtTestPrinters.h"
#include "X11TestSupport.h"
#include "app/FloatingPanel.h"
#include "views/event/EntryBar.h"
#include "views/panel/PanelView.h"

#include <QLineEdit>

namespace tarvel {
namespace {

using namespace tarvel::testing;

constexpr uint32_t kReturn = 0xff0d;

// Typing with real key presses into the real panel over the real folder store.
class EntryX11Test : public PanelModelFixture {
protected:
    void SetUp() override {
        if (!X11Test::available()) GTEST_SKIP() << "needs the xcb platform";
    }
    // The controller holds on to things it was given, so it goes while m_desktop and the fixture's
    // model still exist. After a skipped SetUp the pointer is null and the reset does nothing.
    ~EntryX11Test() override { m_controller.reset(); }

    void type(const QString &text) {
        for (const QChar c : text) {
            X11Test::tapKey(c.unicode()); // Latin-1 keysyms are their characters
            X11Test::wait(5);
        }
    }

    test::RecordingDesktop m_desktop;
    std::unique_ptr<PanelController> m_controller;
};

TEST_F(EntryX11Test, ATypedSentenceCommittedWithReturnLandsInTheStore) {
    m_controller = std::make_unique<PanelController>(
        model(), m_desktop, PanelController::Services{[] {}, [] {}, [] {}, [] {}});
    m_controller->show(QRect(1200, 0, 24, 24));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_controller->panel()->isActiveWindow(); }));
    auto *bar = m_controller->view()->topBar()->findChild<EntryBar *>();
    ASSERT_TRUE(bar);

    type(QStringLiteral("n"));
    ASSERT_TRUE(X11Test::waitFor([&] { return bar->field()->hasFocus(); }));
    // The key that opened the entry is not typed into it.
    EXPECT_EQ(bar->field()->text(), QString());
    type(QStringLiteral("lunch tue 1pm at grits"));
    ASSERT_TRUE(X11Test::waitFor([&] { return model().entryText() == u"lunch tue 1pm at grits"; }))
        << model().entryText().toStdString();
    X11Test::tapKey(kReturn);
    ASSERT_TRUE(X11Test::waitFor([&] { return !model().entryMode(); }));

    // "tue" resolves to Tuesday, March 10, 2026. The sentence names no end, so 1pm becomes 13:00
    // to 14:00.
    const EventPtr lunch = findEvent(QStringLiteral("lunch"), ny(2026, 3, 10), ny(2026, 3, 11));
    ASSERT_TRUE(lunch);
    EXPECT_EQ(lunch->startDate(), ny(2026, 3, 10, 13));
    EXPECT_EQ(lunch->endDate(), ny(2026, 3, 10, 14));
    EXPECT_EQ(lunch->location(), u"grits");
    // Written as a file of the calendar folder.
    EXPECT_FALSE(QDir(accountPath() + QStringLiteral("/work"))
                     .entryList({QStringLiteral("*.ics")}, QDir::Files)
                     .isEmpty());
}

} // namespace
} // namespace tarvel
