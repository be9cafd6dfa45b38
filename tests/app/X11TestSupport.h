#pragma once

#include <QPoint>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QWindow;

namespace tarvel::X11Test {

// Whether the tests run on the xcb platform against an X server.
[[nodiscard]] bool available();

// Runs the event loop until the condition holds or the time is up; answers the condition.
// Generous: a machine running many builds can take seconds to map or focus a window, and
// a condition that holds returns at once.
bool waitFor(const std::function<bool()> &condition, int milliseconds = 15000);
// Runs the event loop for a while.
void wait(int milliseconds);

// Real input through the XTEST extension: it reaches whichever window the server gives it
// to, as a user's would.
void pressKey(uint32_t keysym);
void releaseKey(uint32_t keysym);
void tapKey(uint32_t keysym);
void movePointer(QPoint globalPosition);
void pressButton(int button);
void releaseButton(int button);

// A window's CARDINAL property, the names in an ATOM list property, and a UTF8_STRING
// property (empty when unset).
[[nodiscard]] std::optional<uint32_t> cardinalProperty(QWindow *window, const char *name);
[[nodiscard]] QStringList atomListProperty(QWindow *window, const char *name);
[[nodiscard]] QString utf8Property(QWindow *window, const char *name);

} // namespace tarvel::X11Test
