#include "platform/statusitem/StatusNotifierItem.h"

#include "platform/statusitem/DBusMenuExporter.h"
#include "platform/statusitem/StatusMenuWidget.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>

namespace tarvel {
namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Each item of the process gets its own bus name; hosts tell items apart by it.
QString nextServiceName() {
    static std::atomic<int> counter = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// The label is one line in the panel: a title from an invitation may carry line breaks
// or control characters, which become spaces.
QString singleLine(const QString &text) {
    QString line = text;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

QString defaultIconFolder() {
    // Plasma reads the application's name from a folder ".../<name>/icons".
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/tarvel/icons");
}

// The first line is the tool tip's title, the rest its body. Hosts such as Plasma read
// both as rich text, so an event title from an invitation is escaped, never rendered.
std::pair<QString, QString> toolTipParts(const QString &text) {
    const qsizetype newline = text.indexOf(u'\n');
    const QString title = newline < 0 ? text : text.left(newline);
    const QString body = newline < 0 ? QString() : text.mid(newline + 1);
    return {title.toHtmlEscaped(), body.toHtmlEscaped()};
}

// Any peer on the bus may call Activate, with any point; placement works in screen
// coordinates, so the point is moved onto the nearest screen first.
QPoint ontoScreens(int x, int y) {
    std::optional<QPoint> nearest;
    qint64 nearestDistance = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const QPoint onto(qBound(area.left(), x, area.right()),
                          qBound(area.top(), y, area.bottom()));
        const qint64 distance = qMax(qAbs(qint64(x) - onto.x()), qAbs(qint64(y) - onto.y()));
        if (!nearest || distance < nearestDistance) {
            nearest = onto;
            nearestDistance = distance;
        }
    }
    return nearest.value_or(QPoint(0, 0));
}

} // namespace

class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(tarvel::SniIconPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(tarvel::SniIconPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(tarvel::SniIconPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(tarvel::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ label)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem *item, QObject *host)
        : QDBusAbstractAdaptor(host)
        , m_item(item) {
        connect(item, &StatusNotifierItem::titleChanged, this, [this] {
            Q_EMIT NewTitle();
            Q_EMIT XAyatanaNewLabel(label(), label());
        });
        connect(item, &StatusNotifierItem::iconChanged, this, &StatusNotifierItemAdaptor::NewIcon);
        connect(item, &StatusNotifierItem::toolTipChanged, this,
                &StatusNotifierItemAdaptor::NewToolTip);
    }

    [[nodiscard]] QString category() const { return QStringLiteral("ApplicationStatus"); }
    [[nodiscard]] QString id() const { return QString::fromLatin1(StatusNotifierItem::kId); }
    [[nodiscard]] QString title() const { return QStringLiteral("Tarvel"); }
    [[nodiscard]] QString status() const { return QStringLiteral("Active"); }
    [[nodiscard]] int windowId() const { return 0; }
    [[nodiscard]] QString emptyText() const { return {}; }
    [[nodiscard]] QString iconName() const { return m_item->iconName(); }
    [[nodiscard]] QString iconThemePath() const { return m_item->iconThemePath(); }
    [[nodiscard]] SniIconPixmapList iconPixmap() const { return m_item->iconPixmaps(); }
    [[nodiscard]] SniIconPixmapList noPixmaps() const { return {}; }
    [[nodiscard]] SniToolTip toolTip() const { return m_item->sniToolTip(); }
    [[nodiscard]] bool itemIsMenu() const { return false; }
    [[nodiscard]] QDBusObjectPath menu() const {
        return QDBusObjectPath(QString::fromLatin1(StatusNotifierItem::kMenuPath));
    }
    [[nodiscard]] QString label() const { return m_item->label(); }
    [[nodiscard]] uint orderingIndex() const { return 0; }

public Q_SLOTS:
    void Activate(int x, int y) { m_item->handleActivate(x, y); }
    void ContextMenu(int x, int y) { m_item->handleContextMenu(x, y); }
    // The middle click and the wheel have no meaning for this item.
    void SecondaryActivate(int x, int y) {
        Q_UNUSED(x);
        Q_UNUSED(y);
    }
    void Scroll(int delta, const QString &orientation) {
        Q_UNUSED(delta);
        Q_UNUSED(orientation);
    }

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);
    void XAyatanaNewLabel(const QString &label, const QString &guide);

private:
    StatusNotifierItem *m_item;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection connection, QObject *parent,
                                       QString iconFolder)
    : StatusItem(parent)
    , m_connection(std::move(connection))
    , m_serviceName(nextServiceName())
    , m_iconFolder(iconFolder.isEmpty() ? defaultIconFolder() : std::move(iconFolder)) {
    registerStatusNotifierTypes();
    auto *host = new QObject(this);
    new StatusNotifierItemAdaptor(this, host);
    m_connection.registerObject(QString::fromLatin1(kObjectPath), host,
                                QDBusConnection::ExportAdaptors);
    m_menu = new DBusMenuExporter(m_connection, QString::fromLatin1(kMenuPath), this);
    // The protocol's name form; the connection's own unique name serves when it is taken.
    if (!m_connection.registerService(m_serviceName)) m_serviceName = m_connection.baseService();

    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(kWatcherService), m_connection,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                // A restarted host forgets its items: register again when it comes back.
                setShown(false);
                if (newOwner.isEmpty())
                    Q_EMIT watcherMissing();
                else
                    registerWithWatcher();
            });
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    m_connection.unregisterObject(QString::fromLatin1(kObjectPath));
    m_connection.unregisterService(m_serviceName);
}

void StatusNotifierItem::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
        QString::fromLatin1(kWatcherInterface), QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    // Asynchronous: the watcher may live in this very process (a test playing the host).
    auto *pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                setShown(!finished->isError());
                if (finished->isError()) Q_EMIT watcherMissing();
            });
}

void StatusNotifierItem::setShown(bool shown) {
    if (m_registeredWithWatcher == shown) return;
    m_registeredWithWatcher = shown;
    Q_EMIT shownChanged(shown);
}

void StatusNotifierItem::setTitle(const QString &title, std::optional<QColor> colour) {
    // The label is plain text of the host's colour: the protocol carries no colour.
    Q_UNUSED(colour);
    const QString label = singleLine(title);
    if (m_title == label) return;
    m_title = label;
    Q_EMIT titleChanged();
    emitPropertiesChanged({{QStringLiteral("XAyatanaLabel"), m_title},
                           {QStringLiteral("XAyatanaLabelGuide"), m_title}});
}

void StatusNotifierItem::setImage(const StatusIcon &icon, std::optional<QColor> tint) {
    if (m_image == icon && m_tint == tint) return;
    m_image = icon;
    m_tint = tint;
    m_pixmaps = renderPixmaps();
    // A host that recolours symbolic icons draws the untinted icon in its own text colour;
    // the urgent tint only the pixmaps carry.
    m_iconName = tint || icon.isNull() ? QString() : writeSymbolicIcon();
    Q_EMIT iconChanged();
    emitPropertiesChanged({{QStringLiteral("IconName"), m_iconName},
                           {QStringLiteral("IconThemePath"), iconThemePath()},
                           {QStringLiteral("IconPixmap"), QVariant::fromValue(m_pixmaps)}});
}

QString StatusNotifierItem::iconThemePath() const {
    return m_iconName.isEmpty() ? QString() : m_iconFolder;
}

QString StatusNotifierItem::writeSymbolicIcon() const {
    // The name becomes a file name: nothing but letters, digits and "-".
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9-]+$"));
    if (!safe.match(m_image.name()).hasMatch()) return {};
    const QString name = m_image.name() + QStringLiteral("-symbolic");
    const QString path = m_iconFolder + u'/' + name + QStringLiteral(".svg");
    const QByteArray svg = m_image.symbolicSvg();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == svg) return name;
    if (!QDir().mkpath(m_iconFolder)) return {};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size() || !file.flush() ||
        !file.commit())
        return {};
    return name;
}

void StatusNotifierItem::setToolTip(const QString &text) {
    if (m_toolTip == text) return;
    m_toolTip = text;
    Q_EMIT toolTipChanged();
    emitPropertiesChanged({{QStringLiteral("ToolTip"), QVariant::fromValue(sniToolTip())}});
}

void StatusNotifierItem::setMenuProvider(MenuProvider provider) {
    m_menuProvider = provider;
    m_menu->setProvider(std::move(provider));
}

void StatusNotifierItem::popUpMenu(const StatusMenu &menu, QPoint globalPoint) {
    QMenu *widget = makeStatusMenuWidget(menu);
    widget->popup(globalPoint);
}

std::optional<QRect> StatusNotifierItem::buttonGeometry() const {
    return m_lastClick;
}

SniToolTip StatusNotifierItem::sniToolTip() const {
    const auto [title, body] = toolTipParts(m_toolTip);
    return SniToolTip{QString(), {}, title, body};
}

void StatusNotifierItem::handleActivate(int x, int y) {
    const QPoint point = ontoScreens(x, y);
    m_lastClick = QRect(point, QSize(1, 1));
    const StatusItemClick click{Qt::LeftButton, QGuiApplication::queryKeyboardModifiers(), point};
    // After the reply: the handler may show a window and run for a while.
    QTimer::singleShot(0, this, [this, click] { Q_EMIT clicked(click); });
}

void StatusNotifierItem::handleContextMenu(int x, int y) {
    const QPoint point = ontoScreens(x, y);
    m_lastClick = QRect(point, QSize(1, 1));
    const StatusItemClick click{Qt::RightButton, QGuiApplication::queryKeyboardModifiers(), point};
    // Hosts that do not draw the exported menu themselves ask for it here.
    QTimer::singleShot(0, this, [this, click] {
        if (m_menuProvider)
            popUpMenu(m_menuProvider(), click.point);
        else
            Q_EMIT clicked(click);
    });
}

void StatusNotifierItem::emitPropertiesChanged(const QVariantMap &changed) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), kPropertiesInterface,
                                   QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kItemInterface) << changed << QStringList();
    m_connection.send(signal);
}

SniIconPixmapList StatusNotifierItem::renderPixmaps() const {
    SniIconPixmapList pixmaps;
    if (m_image.isNull()) return pixmaps;
    // For hosts that take the pixmaps: the tray's colour is unknown, so they read on any.
    for (const int size : kIconSizes)
        pixmaps.append(SniIconPixmap::fromImage(m_image.image(size, m_tint)));
    return pixmaps;
}

} // namespace tarvel

#include "StatusNotifierItem.moc"
