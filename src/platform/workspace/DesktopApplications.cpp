/*
 * Finds the application that handles a MIME type and builds the argument list that starts it.
 * defaultFor walks the association lists named by mimeAppsFiles, then scans the application
 * folders, and answers with an id. command resolves an id with desktopFile, reads its entry and
 * lets expandExec turn the Exec line into arguments. The lists set at construction are the only
 * state, and their order is the order of precedence. Files are read again at each call, so nothing
 * has to be refreshed after a change on disk.
 */
#include "platform/workspace/DesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace tarvel {
namespace {

using Group = QHash<QString, QString>;
using KeyFile = QHash<QString, Group>;

// Directories keep the variable's order, which is their precedence. A value with nothing between
// its colons, such as ":", counts as unset and gives the fallback.
QStringList envDirs(const char *name, const QString &fallback) {
    const QString value = qEnvironmentVariable(name);
    QStringList dirs = value.split(u':', Qt::SkipEmptyParts);
    if (dirs.isEmpty()) dirs = fallback.split(u':', Qt::SkipEmptyParts);
    return dirs;
}

QString homeDir(const char *name, const QString &relative) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QDir::homePath() + u'/' + relative : value;
}

// String values of the desktop-entry format escape \s, \n, \t, \r and \\.
QString unescapeValue(const QString &value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            out += u'\\';
            out += next;
            break; // kept for the Exec quoting rules
        }
    }
    return out;
}

// Values are the trimmed text after the first '=', still escaped, so callers unescape what they
// need. A file that cannot be opened gives an empty result, which later lookups treat like a
// missing key. A translated key such as "Name[de]" stays separate from "Name".
KeyFile readKeyFile(const QString &path) {
    KeyFile file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return file;
    QTextStream in(&f);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || group.isEmpty()) continue;
        const QString key = line.left(eq).trimmed();
        // The first occurrence of a key in a group counts.
        if (!file[group].contains(key)) file[group].insert(key, line.mid(eq + 1).trimmed());
    }
    return file;
}

QStringList listValue(const QString &value) {
    return value.split(u';', Qt::SkipEmptyParts);
}

} // namespace

// The user's own directory precedes the system ones, so personal settings win. Desktop names are
// lowered and split: "Foo:GNOME" gives "foo" and "gnome", the form mimeAppsFiles puts into file
// names.
DesktopApplications::DesktopApplications()
    : DesktopApplications(
          QStringList{homeDir("XDG_CONFIG_HOME", QStringLiteral(".config"))} +
              envDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")),
          QStringList{homeDir("XDG_DATA_HOME", QStringLiteral(".local/share"))} +
              envDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")),
          qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts)) {}

DesktopApplications::DesktopApplications(QStringList configDirs, QStringList dataDirs,
                                         QStringList desktops)
    : m_configDirs(std::move(configDirs))
    , m_dataDirs(std::move(dataDirs))
    , m_desktops(std::move(desktops)) {}

// The order matters, since defaultFor lets earlier files win. With the desktop "gnome", /etc/xdg
// yields gnome-mimeapps.list and then mimeapps.list, so a desktop's own choice beats the general
// one in the same folder. Configuration folders come before data folders.
QStringList DesktopApplications::mimeAppsFiles() const {
    QStringList files;
    const auto addDir = [&](const QString &dir) {
        for (const QString &desktop : m_desktops)
            files << dir + u'/' + desktop + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    };
    for (const QString &dir : m_configDirs)
        addDir(dir);
    for (const QString &dir : m_dataDirs)
        addDir(dir + QStringLiteral("/applications"));
    return files;
}

std::optional<QString> DesktopApplications::desktopFile(const QString &desktopId) const {
    // An id never reaches a path with a directory part of its own.
    if (desktopId.isEmpty() || desktopId.contains(u'/') || !desktopId.endsWith(u".desktop"))
        return std::nullopt;
    // The first match wins, so a user's copy in an earlier data directory replaces the system's
    // file of the same id.
    for (const QString &dir : m_dataDirs) {
        const QString base = dir + QStringLiteral("/applications/");
        // "a-b.desktop" may live at a/b.desktop: each '-' may stand for a subdirectory.
        QString candidate = desktopId;
        while (true) {
            const QString path = base + candidate;
            if (QFileInfo(path).isFile()) return path;
            const qsizetype dash = candidate.indexOf(u'-');
            if (dash < 0) break;
            candidate[dash] = u'/';
        }
    }
    return std::nullopt;
}

// Only the first file found for the id is read. An override with Hidden=true in the user's folder
// therefore makes the application count as not installed, even if a system folder holds a working
// entry.
bool DesktopApplications::isInstalled(const QString &desktopId) const {
    const auto path = desktopFile(desktopId);
    if (!path) return false;
    const Group entry = readKeyFile(*path).value(QStringLiteral("Desktop Entry"));
    return entry.value(QStringLiteral("Hidden")) != u"true" &&
           entry.contains(QStringLiteral("Exec"));
}

std::optional<QString> DesktopApplications::defaultFor(const QString &mimeType) const {
    QStringList removed;
    QStringList added;
    for (const QString &path : mimeAppsFiles()) {
        const KeyFile file = readKeyFile(path);
        const auto defaults =
            listValue(file.value(QStringLiteral("Default Applications")).value(mimeType));
        // A listed application may be gone, so the search moves on to the next id, then to the
        // next file.
        for (const QString &id : defaults) {
            if (!removed.contains(id) && isInstalled(id)) return id;
        }
        // Removals apply to the files of lower importance only.
        added += listValue(file.value(QStringLiteral("Added Associations")).value(mimeType));
        removed += listValue(file.value(QStringLiteral("Removed Associations")).value(mimeType));
    }
    // Reached only when no list named a usable default, so a default in the last file beats an
    // added association in the first.
    for (const QString &id : std::as_const(added)) {
        if (!removed.contains(id) && isInstalled(id)) return id;
    }
    // Any installed application that declares the type, most important folder first.
    for (const QString &dir : m_dataDirs) {
        const QString base = dir + QStringLiteral("/applications");
        QDirIterator it(base, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList ids;
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below the folder with dashes for slashes, the reverse of the
            // lookup in desktopFile: "kde/viewer.desktop" becomes "kde-viewer.desktop".
            QString id = QDir(base).relativeFilePath(path);
            id.replace(u'/', u'-');
            const Group entry = readKeyFile(path).value(QStringLiteral("Desktop Entry"));
            // isInstalled resolves the id again across the data folders, so a hidden override in a
            // more important folder also rules out this file.
            if (listValue(entry.value(QStringLiteral("MimeType"))).contains(mimeType) &&
                !removed.contains(id) && isInstalled(id))
                ids << id;
        }
        if (!ids.isEmpty()) {
            ids.sort(); // directory order is not defined
            return ids.front();
        }
    }
    return std::nullopt;
}

std::optional<QStringList> DesktopApplications::command(const QString &desktopId,
                                                        const QString &url) const {
    const auto path = desktopFile(desktopId);
    if (!path) return std::nullopt;
    const Group entry = readKeyFile(*path).value(QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Hidden")) == u"true") return std::nullopt;
    // Name and Icon are unescaped here because expandExec unescapes only its Exec argument.
    auto args = expandExec(entry.value(QStringLiteral("Exec")), url,
                           unescapeValue(entry.value(QStringLiteral("Name"))),
                           unescapeValue(entry.value(QStringLiteral("Icon"))), *path);
    // A missing or empty Exec expands to no arguments and is answered with none, so a returned
    // list has at least one element, the program at its front.
    if (!args || args->isEmpty()) return std::nullopt;
    return args;
}

std::optional<QStringList> DesktopApplications::expandExec(const QString &exec, const QString &url,
                                                           const QString &name, const QString &icon,
                                                           const QString &file) {
    // The file format's escapes are undone first, the quoting second: "a\\$b" in quotes becomes
    // "a\$b" here and a$b in the loop below.
    const QString value = unescapeValue(exec);

    // Split into words; inside double quotes a backslash escapes ", `, $ and \.
    struct Word {
        QString text;
        bool quoted = false;
    };
    QList<Word> words;
    Word current;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (inQuotes) {
            if (c == u'\\' && i + 1 < value.size() &&
                QStringView(u"\"`$\\").contains(value.at(i + 1))) {
                current.text += value.at(++i);
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current.text += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            // An opening quote alone begins a word, so a bare "" gives an empty argument.
            inWord = true;
            current.quoted = true;
        } else if (c == u' ' || c == u'\t') {
            if (inWord) words.append(current);
            current = {};
            inWord = false;
        } else {
            current.text += c;
            inWord = true;
        }
    }
    if (inQuotes) return std::nullopt;
    if (inWord) words.append(current);

    QStringList args;
    for (const Word &word : std::as_const(words)) {
        if (word.quoted) {
            args << word.text; // field codes are not expanded inside quotes
            continue;
        }
        const QString &w = word.text;
        if (w == u"%f" || w == u"%F" || w == u"%u" || w == u"%U") {
            // Without a URL the word vanishes: viewer %u gives just "viewer".
            if (!url.isEmpty()) args << url; // one argument, whatever it holds
            continue;
        }
        if (w == u"%i") {
            if (!icon.isEmpty()) args << QStringLiteral("--icon") << icon;
            continue;
        }
        // Splitting is already done, so a name with spaces stays inside one argument: with the
        // name "My Notes", --title=%c becomes "--title=My Notes". A doubled sign gives one, so
        // 50%% becomes 50%.
        QString expanded;
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w.at(i) != u'%' || i + 1 == w.size()) {
                expanded += w.at(i);
                continue;
            }
            switch (w.at(++i).unicode()) {
            case '%':
                expanded += u'%';
                break;
            case 'c':
                expanded += name;
                break;
            case 'k':
                expanded += file;
                break;
            default:
                break; // other and deprecated codes are dropped
            }
        }
        // A word that held only a dropped code, such as %d, disappears instead of becoming an
        // empty argument.
        if (!expanded.isEmpty()) args << expanded;
    }
    return args;
}

} // namespace tarvel
