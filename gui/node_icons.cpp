/*
 * Turns the application's node image indexes into drawings. image_name maps each index to an icon
 * name, with row_plain for any value it does not list, and tree_icon uses it for the tree.
 * state_pixmap draws a file-kind image and a row image side by side, and keeps each combination in
 * a static table for the rest of the program's run.
 */
#include "gui/node_icons.h"

#include <QHash>
#include <QPainter>

#include "app/node_images.h"
#include "gui/icons.h"

namespace gui {

namespace {

constexpr int kSide = 16;

const char* image_name(int image) {
    switch (image) {
        case app::kRowFound:
            return "row_found";
        case app::kRowFailed:
            return "row_failed";
        case app::kRowFlagged:
            return "row_flagged";
        case app::kRowFoundUnverified:
            return "row_found_unverified";
        case app::kRowFailedUnverified:
            return "row_failed_unverified";
        case app::kTreeFolder:
            return "folder";
        case app::kTreeUrl:
            return "url_link";
        case app::kTreeUrlFailed:
            return "url_failed";
        case app::kTreeRa:
            return "kind_ra";
        case app::kTreeMp3:
            return "kind_mp3";
        case app::kTreeMid:
            return "kind_mid";
        case app::kTreeWav:
            return "kind_wav";
        case app::kTreeMp2:
            return "kind_mp2";
        case app::kTreeMp3Sample:
            return "kind_mp3_sample";
        case app::kTreeMp2Sample:
            return "kind_mp2_sample";
        case app::kTreeRaSample:
            return "kind_ra_sample";
        case app::kTreeOther:
            return "kind_other";
        default:
            return "row_plain";
    }
}

// The file kind as the tree's image of a file link of that kind.
int kind_image(const app::StateImage& s) {
    switch (s.kind) {
        case app::FileKind::kMp2:
            return s.sample_only ? app::kTreeMp2Sample : app::kTreeMp2;
        case app::FileKind::kMp3:
            return s.sample_only ? app::kTreeMp3Sample : app::kTreeMp3;
        case app::FileKind::kRa:
            return s.sample_only ? app::kTreeRaSample : app::kTreeRa;
        case app::FileKind::kMid:
            return app::kTreeMid;
        case app::FileKind::kWav:
            return app::kTreeWav;
        case app::FileKind::kOther:
            break;
    }
    return app::kTreeOther;
}

}  // namespace

QIcon tree_icon(const project::ProjectNode& node) {
    return icon(image_name(app::tree_image(node)));
}

QPixmap state_pixmap(const project::ProjectNode& node) {
    const app::StateImage state = app::state_image(node);
    // -1 marks a node whose file kind is not shown, and the left half of the pixmap then stays
    // transparent.
    const int kind = state.shown ? kind_image(state) : -1;
    const int row = app::row_image(node);
    // A handful of combinations, drawn once each.
    static QHash<int, QPixmap> drawn;
    // Example: a node with no kind image and row image r gets key r - 100, while one with kind k
    // gets k * 100 + r.
    const int key = kind * 100 + row;
    auto found = drawn.constFind(key);
    if (found != drawn.constEnd()) return *found;
    QPixmap both(2 * kSide, kSide);
    both.fill(Qt::transparent);
    {
        QPainter p(&both);
        if (kind >= 0) p.drawPixmap(0, 0, icon(image_name(kind)).pixmap(kSide, kSide));
        p.drawPixmap(kSide, 0, icon(image_name(row)).pixmap(kSide, kSide));
    }
    drawn.insert(key, both);
    return both;
}

}  // namespace gui
