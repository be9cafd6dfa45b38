#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QBoxLayout;
class QPalette;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace tarvel {

// The settings window's standard look: the platform's own colours and text styles, in
// grouped sections, as a desktop's settings dialogs draw them.
namespace SettingsStyle {

enum class Level { primary, secondary, tertiary };

[[nodiscard]] QColor textColor(const QWidget *widget, Level level);
// The platform's red for an error, made readable on the window and on a section's box.
[[nodiscard]] QColor errorColor(const QPalette &palette);
// Runs `restyle` now and again whenever the widget's palette changes (the desktop turning
// light or dark), for what is drawn once from the palette: icons, pixmaps, own colours.
void followPalette(QWidget *widget, std::function<void()> restyle);
// Plain text (never markup), in the caption font when asked.
[[nodiscard]] QLabel *label(const QString &text, QWidget *parent, Level level = Level::primary,
                            bool caption = false);
[[nodiscard]] QLabel *caption(const QString &text, QWidget *parent);

// A grouped section: its header above a framed box, and an optional caption under it.
// Rows go into the returned layout.
struct Section {
    QWidget *widget = nullptr;
    QVBoxLayout *rows = nullptr;
};
[[nodiscard]] Section section(const QString &header, const QString &footer, QWidget *parent);

// A tab's scrolling page: sections go into the returned column, whose widget is their parent.
struct Page {
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
};
[[nodiscard]] Page scrollingPage(QWidget *tab);

} // namespace SettingsStyle

} // namespace tarvel
