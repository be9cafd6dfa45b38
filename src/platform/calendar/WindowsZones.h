#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tarvel::WindowsZones {

// The Olson name for a Windows zone ID ("W. Europe Standard Time"); empty when unknown.
[[nodiscard]] QByteArray ianaForId(QByteArrayView windowsId);

// The Olson name for a zone as Windows shows it and Outlook writes it as a TZID:
// "(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", or as older versions did,
// "(GMT+01.00) Amsterdam / Berlin / Bern / Rome / Stockholm / Vienna". Found through a
// short table for names without cities, else through the first city that names a zone
// with the offset shown; empty when neither knows it.
[[nodiscard]] QByteArray ianaForDisplayName(QByteArrayView displayName);

} // namespace tarvel::WindowsZones
