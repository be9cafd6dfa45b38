#pragma once

#include <QFont>
#include <QGuiApplication>

#include <memory>

namespace tarvel {

// A set of fonts and metrics built from the application font, rebuilt only when that
// changes: painter routines that run for every row of every paint ask for it.
template <typename FontSet> const FontSet &perApplicationFont() {
    static std::unique_ptr<FontSet> cached;
    static QFont base;
    if (!cached || QGuiApplication::font() != base) {
        base = QGuiApplication::font();
        cached = std::make_unique<FontSet>();
    }
    return *cached;
}

} // namespace tarvel
