#include "platform/defaults/FileUserDefaults.h"

namespace tarvel {

FileUserDefaults::FileUserDefaults()
    : FileUserDefaults(standardFilePath()) {}
FileUserDefaults::FileUserDefaults(QString filePath)
    : m_filePath(std::move(filePath)) {}
FileUserDefaults::~FileUserDefaults() = default;
QString FileUserDefaults::standardFilePath() {
    return {};
}
std::optional<UserDefaults::Value> FileUserDefaults::value(const QString &) const {
    return {};
}
QStringList FileUserDefaults::keys() const {
    return {};
}
void FileUserDefaults::write(const QList<Change> &) {}
void FileUserDefaults::load() {}

} // namespace tarvel
