/*
 * Holds the base colours of the six themes in a table built at compile time, with a light and a
 * dark palette for each, and looks them up by theme. LookColors starts from these values and
 * adjusts them for contrast.
 */
#include "core/look/Palette.h"

namespace tarvel {

namespace {

// Splits 0xRRGGBB into its bytes and scales each to 0 to 1: 0xF6F6F7 gives a red of 246 / 255,
// about 0.965.
constexpr RGB hex(unsigned v) {
    return RGB{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

struct ThemePalettes {
    ThemeID theme;
    Palette light;
    Palette dark;
};

// background, text, text2, text3, accent
constexpr ThemePalettes kPalettes[] = {
    {ThemeID::classic,
     {hex(0xF6F6F7), hex(0x1B1B1D), hex(0x48484E), hex(0x5C5C63), hex(0xC2410C)},
     {hex(0x1E1E20), hex(0xF5F5F7), hex(0xC7C7CC), hex(0xA9A9B0), hex(0xFF9A62)}},
    {ThemeID::paper,
     {hex(0xF3EDE2), hex(0x1C1A16), hex(0x4A4338), hex(0x5F574A), hex(0xB23A0A)},
     {hex(0x25211B), hex(0xF5EFE4), hex(0xD2C9BA), hex(0xB3A999), hex(0xFF9A62)}},
    {ThemeID::midnight,
     {hex(0xE8EFFA), hex(0x0F1B33), hex(0x364563), hex(0x4B5A78), hex(0x2456C7)},
     {hex(0x0E1730), hex(0xE9EFFB), hex(0xBBC8E2), hex(0x99A8C8), hex(0x7FB0FF)}},
    {ThemeID::evergreen,
     {hex(0xE7F0E8), hex(0x12241A), hex(0x355040), hex(0x48604F), hex(0x1B663F)},
     {hex(0x10211A), hex(0xE6F2EA), hex(0xB8CFC1), hex(0x97B2A3), hex(0x6FD3A0)}},
    {ThemeID::rosewood,
     {hex(0xF9EBEC), hex(0x2B1318), hex(0x5A3A41), hex(0x6E4E55), hex(0xA8274B)},
     {hex(0x2A141A), hex(0xF9EAED), hex(0xDCC0C6), hex(0xBFA0A8), hex(0xFF8FA8)}},
    {ThemeID::ink,
     {hex(0xFFFFFF), hex(0x000000), hex(0x303030), hex(0x4A4A4A), hex(0x8A4B00)},
     {hex(0x000000), hex(0xFFFFFF), hex(0xD6D6D6), hex(0xB4B4B4), hex(0xFFC94A)}},
};

} // namespace

// The table needs one entry for each ThemeID. Q_UNREACHABLE promises the compiler that the loop
// always finds one, so a theme without an entry would be undefined behaviour.
Palette Palette::of(ThemeID theme, bool dark) {
    for (const ThemePalettes &entry : kPalettes)
        if (entry.theme == theme) return dark ? entry.dark : entry.light;
    Q_UNREACHABLE();
    return kPalettes[0].light;
}

} // namespace tarvel
