#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QJsonObject>
#include <QString>

namespace tarvel {

// User defaults kept in one JSON file, each value tagged with its type. The file and its
// folder are made on the first write; every write replaces the file atomically. A file
// that cannot be read or parsed is moved aside under a new name and the defaults start
// empty, so the user's old preferences can still be recovered by hand. Every write replaces
// the whole file from memory: make one instance per file and share it.
class FileUserDefaults final : public UserDefaults {
public:
    // $XDG_CONFIG_HOME/tarvel/defaults.json (~/.config when unset).
    FileUserDefaults();
    explicit FileUserDefaults(QString filePath);
    ~FileUserDefaults() override;

    FileUserDefaults(const FileUserDefaults &) = delete;
    FileUserDefaults &operator=(const FileUserDefaults &) = delete;

    [[nodiscard]] static QString standardFilePath();

    [[nodiscard]] std::optional<Value> value(const QString &key) const override;
    [[nodiscard]] QStringList keys() const override;
    void write(const QList<Change> &changes) override;

    [[nodiscard]] const QString &filePath() const { return m_filePath; }
    // Where a broken file was moved at load; empty when none was.
    [[nodiscard]] const QString &movedAsidePath() const { return m_movedAsidePath; }

private:
    void load();

    QString m_filePath;
    QString m_movedAsidePath;
    QJsonObject m_entries; // the file's form: key -> {"<type>": value}
    bool m_writable = true;
};

} // namespace tarvel
