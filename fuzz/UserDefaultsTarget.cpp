/*
 * Writes the input to a file, opens preferences over it, queries the settings built on them, then
 * adds a value, syncs and opens the file again to compare keys and values. Inputs share one path
 * in a folder that lives as long as the process, so a run that passes ends by removing the file.
 */
#include "FuzzTargets.h"

#include "core/settings/AppSettings.h"
#include "platform/defaults/FileUserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace tarvel::fuzz {

namespace {

// NaN is a value the file keeps like any other.
bool sameValue(const std::optional<UserDefaults::Value> &a,
               const std::optional<UserDefaults::Value> &b) {
    // NaN is unequal to itself, so the plain comparison would report an unchanged NaN as changed.
    if (a && b && std::holds_alternative<double>(*a) && std::holds_alternative<double>(*b) &&
        std::isnan(std::get<double>(*a)) && std::isnan(std::get<double>(*b)))
        return true;
    return a == b;
}

} // namespace

Failure userDefaults(QByteArrayView input) {
    static const QTemporaryDir folder;
    if (!folder.isValid()) return "no temporary folder";
    const QString path = folder.filePath(QStringLiteral("defaults.json"));
    {
        // The inner scope closes the file, and so flushes it, before the preferences read it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "cannot write the file";
        file.write(input.data(), input.size());
    }

    FileUserDefaults defaults(path);
    if (!defaults.movedAsidePath().isEmpty()) {
        // Noted before the removal, which happens either way so that moved files do not pile up
        // across inputs.
        const bool kept = QFile::exists(defaults.movedAsidePath());
        QFile::remove(defaults.movedAsidePath());
        if (!kept) return "an unreadable file was lost instead of moved aside";
        if (!defaults.keys().isEmpty()) return "values read from an unreadable file";
    }
    {
        AppSettings settings(defaults);
        (void)settings.look();
        (void)settings.activeSet();
    }

    // Gives the round trip a key to carry even when the input held none.
    defaults.setString(QStringLiteral("fuzzProbe"), QStringLiteral("written"));
    if (!defaults.sync()) return "a write failed: " + defaults.lastError().toStdString();
    const FileUserDefaults reread(path);
    if (!reread.movedAsidePath().isEmpty()) return "a file Tarvel wrote does not read back";
    if (reread.keys() != defaults.keys()) return "keys changed in a round trip";
    for (const QString &key : defaults.keys())
        if (!sameValue(defaults.value(key), reread.value(key)))
            return "a value changed in a round trip";
    QFile::remove(path);
    return {};
}

} // namespace tarvel::fuzz
