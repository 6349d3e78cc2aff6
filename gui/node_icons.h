// The images of nodes as the views draw them: the tree's image, and the
// results list's "#" column, the file kind beside the row image. Each
// image index of the application has its own drawing in the icons folder.
#pragma once

#include <QIcon>
#include <QPixmap>

#include "project/project_node.h"

namespace gui {

QIcon tree_icon(const project::ProjectNode& node);
// 32 by 16: the file kind of a file link (blank otherwise), then the row
// image.
QPixmap state_pixmap(const project::ProjectNode& node);

}  // namespace gui
