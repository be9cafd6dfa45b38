#pragma once

#include "platform/login/LoginItem.h"

#include <QString>

namespace tarvel {

// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/tarvel.desktop,
// which every desktop that follows the XDG autostart standard starts at login.
class AutostartLoginItem final : public LoginItem {
public:
    // `program` is the executable the entry starts.
    AutostartLoginItem(QString entryPath, QString program);
    // The user's entry, starting this program.
    [[nodiscard]] static AutostartLoginItem standard();
    [[nodiscard]] static QString standardEntryPath();

    [[nodiscard]] bool isEnabled() const override;
    [[nodiscard]] std::expected<void, QString> setEnabled(bool enabled) override;

    // The program as one argument of an entry's Exec key: quoted and escaped as the
    // desktop entry format asks, so spaces or "$" in a path cannot split it.
    [[nodiscard]] static QString execArgument(const QString &program);
    [[nodiscard]] QString entryText() const;

    [[nodiscard]] const QString &entryPath() const { return m_entryPath; }

private:
    QString m_entryPath;
    QString m_program;
};

} // namespace tarvel
