#include "platform/login/AutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarvel {

namespace {

// Characters that the desktop entry format says must be quoted.
constexpr QStringView kReserved = u" \t\n\"'\\><~|&;$*?#()`";

// A key's value as the entry holds it: "Hidden=true" switches an entry off without
// removing it, which some desktops' own settings write.
bool isHidden(const QString &text) {
    const QStringList lines = text.split(u'\n');
    bool inEntry = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"Hidden" && value == u"true") return true;
        if (key == u"X-GNOME-Autostart-enabled" && value == u"false") return true;
    }
    return false;
}

QString failure(const QString &reason) {
    return QStringLiteral("Couldn't change the login item: ") + reason;
}

} // namespace

AutostartLoginItem::AutostartLoginItem(QString entryPath, QString program)
    : m_entryPath(std::move(entryPath))
    , m_program(std::move(program)) {}

QString AutostartLoginItem::standardEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tarvel.desktop");
}

AutostartLoginItem AutostartLoginItem::standard() {
    return AutostartLoginItem(standardEntryPath(), QCoreApplication::applicationFilePath());
}

QString AutostartLoginItem::execArgument(const QString &program) {
    QString quoted;
    bool needsQuotes = program.isEmpty();
    for (const QChar c : program) {
        if (kReserved.contains(c)) needsQuotes = true;
        // Inside quotes these four take a backslash; "%" starts a field code anywhere.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    if (needsQuotes) quoted = u'"' + quoted + u'"';
    // The value itself is a string whose backslashes are escaped once more.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

QString AutostartLoginItem::entryText() const {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tarvel\n"
                          "Comment=Your calendar in the status area\n"
                          "Exec=%1\n"
                          "Icon=tarvel\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(m_program));
}

bool AutostartLoginItem::isEnabled() const {
    QFile file(m_entryPath);
    const QFileInfo info(m_entryPath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return false;
    // An entry is a few hundred bytes; a larger file is not one of ours.
    const QByteArray text = file.read(64 * 1024);
    return !isHidden(QString::fromUtf8(text));
}

std::expected<void, QString> AutostartLoginItem::setEnabled(bool enabled) {
    if (!enabled) {
        if (!QFileInfo::exists(m_entryPath) && !QFileInfo(m_entryPath).isSymLink()) return {};
        QFile file(m_entryPath);
        if (!file.remove()) return std::unexpected(failure(file.errorString()));
        return {};
    }
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    if (!QDir().mkpath(folder))
        return std::unexpected(
            failure(QStringLiteral("the folder %1 cannot be made.").arg(folder)));
    QSaveFile file(m_entryPath);
    // Unbuffered, so a full disk fails the write itself rather than only the rename.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return std::unexpected(failure(file.errorString()));
    const QByteArray bytes = entryText().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return std::unexpected(failure(reason));
    }
    if (!file.commit()) return std::unexpected(failure(file.errorString()));
    return {};
}

} // namespace tarvel
