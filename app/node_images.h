// The images a node shows: its row image and file-kind state image in the
// results list, its image in the tree. The numbers are the image indices
// the language of the windows knows; the front end maps them to drawings.
#pragma once

#include <string_view>

#include "project/project_node.h"

namespace app {

inline constexpr uint16_t kStatusFound = 0x4;  // answered when last checked
inline constexpr uint16_t kStatusFlagged = 0x1000;

// Row images of the results list.
enum RowImage : int {
    kRowFound = 2,
    kRowFailed = 3,
    kRowFlagged = 5,
    kRowPlain = 24,
    kRowFoundUnverified = 27,
    kRowFailedUnverified = 28,
};

// Tree images.
enum TreeImage : int {
    kTreeFolder = 11,
    kTreeUrl = 13,
    kTreeUrlFailed = 14,
    kTreeOther = 17,
    kTreeRa = 20,
    kTreeMp3 = 21,
    kTreeMid = 22,
    kTreeWav = 23,
    kTreeMp2 = 25,
    kTreeMp3Sample = 29,
    kTreeMp2Sample = 30,
    kTreeRaSample = 31,
};

enum class FileKind { kMp2, kMp3, kRa, kMid, kWav, kOther };

// By the extension after the last "/" of the url, ignoring case.
FileKind file_kind(std::string_view url);

int row_image(const project::ProjectNode& node);
int tree_image(const project::ProjectNode& node);

// The state image of a results row: the file kind of a file link, with its
// Sample Only variant (mp2, mp3 and ra only). None for other nodes.
struct StateImage {
    bool shown = false;
    FileKind kind = FileKind::kOther;
    bool sample_only = false;
};
StateImage state_image(const project::ProjectNode& node);

}  // namespace app
