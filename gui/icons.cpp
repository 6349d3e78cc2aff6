/*
 * Returns a program icon by name, loading name.svg from the icons folder under the shared data
 * directory only on the first request for that name and caching the result. A missing file, or one
 * that yields no 16x16 pixmap, is replaced by a transparent 16x16 image.
 */
#include "gui/icons.h"

#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QString>

#include "app/data_home.h"

namespace gui {

namespace {

QIcon blank() {
    QPixmap empty(16, 16);
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

}  // namespace

QIcon icon(const char* name) {
    static QHash<QString, QIcon> loaded;
    const QString key = QString::fromLatin1(name);
    auto found = loaded.constFind(key);
    if (found != loaded.constEnd()) return *found;
    static const QString folder = QString::fromStdString(app::find_share_dir()) + "/icons/";
    const QString path = folder + key + ".svg";
    QIcon made = QFile::exists(path) ? QIcon(path) : QIcon();
    // A null icon or an empty 16x16 rendering both count as unusable.
    if (made.isNull() || made.pixmap(16, 16).isNull()) made = blank();
    loaded.insert(key, made);
    return made;
}

}  // namespace gui
