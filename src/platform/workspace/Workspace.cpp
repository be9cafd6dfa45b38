/*
 * Matches a link's scheme against a short fixed list, ignoring case: "HTTPS" passes, "file" and an
 * empty scheme do not.
 */
#include "platform/workspace/Workspace.h"

#include <QStringList>

namespace tarvel {

bool Workspace::isAllowedScheme(const QString &scheme) {
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("mailto"), QStringLiteral("zoommtg")};
    return allowed.contains(scheme.toLower());
}

} // namespace tarvel
