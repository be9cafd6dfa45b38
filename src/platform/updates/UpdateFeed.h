#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

namespace tarvel {

// A version of dotted whole numbers, "1.2.0"; missing parts count as 0.
class UpdateVersion {
public:
    static constexpr int maxParts = 4;
    static constexpr int maxDigits = 9; // every part fits an int

    [[nodiscard]] static std::optional<UpdateVersion> parse(const QString &text);
    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] int compare(const UpdateVersion &other) const;
    friend bool operator<(const UpdateVersion &a, const UpdateVersion &b) {
        return a.compare(b) < 0;
    }
    friend bool operator==(const UpdateVersion &a, const UpdateVersion &b) {
        return a.compare(b) == 0;
    }

private:
    QList<int> m_parts;
    QString m_text;
};

// The release feed, a small JSON object:
//   {"version": "1.2.0", "notes": "What changed", "url": "https://…/download"}
// It comes from the network, so it is read strictly: a version of dotted numbers, notes
// as plain text of bounded length, and a download page over HTTPS.
struct UpdateFeed {
    static constexpr qsizetype maxBytes = 64 * 1024;
    static constexpr qsizetype maxNotesLength = 8000;

    UpdateVersion version;
    QString notes;
    QUrl page;

    [[nodiscard]] static std::expected<UpdateFeed, QString> parse(const QByteArray &json);
    // Removes control and text-direction characters, keeping line breaks and tabs.
    [[nodiscard]] static QString plainNotes(const QString &text);
};

} // namespace tarvel
