#pragma once

#include "platform/defaults/UserDefaults.h"
#include "platform/files/FileStamp.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QTimer>

#include <optional>

namespace tarvel {

// User defaults kept in one JSON file, each value tagged with its type. The file and its
// folder are made on the first write; every write replaces the file atomically. A file
// that cannot be read or parsed is moved aside under a new name and the defaults start
// empty, so the user's old preferences can still be recovered by hand.
// Writes are gathered and reach the file together at the next turn of the event loop, at
// quit, at sync() and at destruction. Another process (a second session on the same home
// folder) may have changed the file meanwhile: it is then read again and only this
// instance's changes go on top, under a lock file beside it.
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
    // Writes what is pending now. On failure (a full disk, an unwritable folder) the old file
    // stays as it was, the reason is logged and kept in lastError(), and the changes wait
    // for the next write.
    [[nodiscard]] bool sync();
    [[nodiscard]] const QString &lastError() const { return m_lastError; }

    [[nodiscard]] const QString &filePath() const { return m_filePath; }
    // Where a broken file was last moved aside; empty when none was.
    [[nodiscard]] const QString &movedAsidePath() const { return m_movedAsidePath; }

private:
    void load();
    // The file's entries again, as another process left them.
    void reload();
    void moveAside(const QString &problem);
    [[nodiscard]] bool fail(const QString &reason);

    QString m_filePath;
    QString m_movedAsidePath;
    QJsonObject m_entries; // the file's form: key -> {"<type>": value}, pending changes included
    QMap<QString, std::optional<QJsonValue>> m_pending; // none: the key is removed
    std::optional<FileStamp> m_stamp; // the file as last read or written; none when absent
    QString m_lastError;
    QTimer m_syncTimer;
    bool m_writable = true;
};

} // namespace tarvel
