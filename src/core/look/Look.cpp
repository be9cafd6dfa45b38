/*
 * Converts themes and look modes to text identifiers and back. The rawValue functions hold the
 * spellings, and the initRawValue functions search allCases for the value whose spelling matches.
 * A new enumerator therefore needs both a case in rawValue and an entry in allCases, or its text
 * cannot be read back.
 */
#include "core/look/Look.h"

namespace tarvel {

namespace ThemeIDs {

const std::array<ThemeID, 6> &allCases() {
    static constexpr std::array<ThemeID, 6> cases{ThemeID::classic,  ThemeID::paper,
                                                  ThemeID::midnight, ThemeID::evergreen,
                                                  ThemeID::rosewood, ThemeID::ink};
    return cases;
}

QString rawValue(ThemeID theme) {
    switch (theme) {
    case ThemeID::classic:
        return QStringLiteral("classic");
    case ThemeID::paper:
        return QStringLiteral("paper");
    case ThemeID::midnight:
        return QStringLiteral("midnight");
    case ThemeID::evergreen:
        return QStringLiteral("evergreen");
    case ThemeID::rosewood:
        return QStringLiteral("rosewood");
    case ThemeID::ink:
        return QStringLiteral("ink");
    }
    return {};
}

std::optional<ThemeID> initRawValue(const QString &text) {
    // The comparison is exact and case-sensitive: "paper" is found, "Paper" gives none.
    for (ThemeID theme : allCases())
        if (rawValue(theme) == text) return theme;
    return std::nullopt;
}

QString title(ThemeID theme) {
    QString text = rawValue(theme);
    // Needs a non-empty rawValue, which each listed case has; "classic" becomes "Classic".
    text[0] = text[0].toUpper();
    return text;
}

} // namespace ThemeIDs

namespace LookModes {

const std::array<LookMode, 3> &allCases() {
    static constexpr std::array<LookMode, 3> cases{LookMode::automatic, LookMode::light,
                                                   LookMode::dark};
    return cases;
}

QString rawValue(LookMode mode) {
    switch (mode) {
    case LookMode::automatic:
        // Differs from the enumerator's name, so "auto" reads back as automatic while "automatic"
        // gives none.
        return QStringLiteral("auto");
    case LookMode::light:
        return QStringLiteral("light");
    case LookMode::dark:
        return QStringLiteral("dark");
    }
    return {};
}

std::optional<LookMode> initRawValue(const QString &text) {
    for (LookMode mode : allCases())
        if (rawValue(mode) == text) return mode;
    return std::nullopt;
}

} // namespace LookModes

} // namespace tarvel
