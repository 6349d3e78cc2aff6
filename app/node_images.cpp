/*
 * Chooses row and tree images from a node's type, status bits and the extension of its URL.
 * file_kind is shared by tree_image and state_image.
 */
#include "app/node_images.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace app {

namespace {

using project::ProjectNode;

bool sample_only(const ProjectNode& n) {
    return (n.status & project::kStatusSampleOnly) != 0;
}

bool unverified(const ProjectNode& n) {
    return (n.status & project::kStatusNotVerified) != 0;
}

}  // namespace

// Only the last path segment is searched, so dots in directory names are ignored. ".../Song.MP3"
// gives ".mp3" and kMp3. A query stays in the extension: "a.mp3?x" gives kOther, as does a segment
// with no dot.
FileKind file_kind(std::string_view url) {
    const std::size_t slash = url.rfind('/');
    std::string_view last = slash == std::string_view::npos ? url : url.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos) return FileKind::kOther;
    std::string ext(last.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".mp2") return FileKind::kMp2;
    if (ext == ".mp3" || ext == ".m3u" || ext == ".mpa") return FileKind::kMp3;
    if (ext == ".ra" || ext == ".rm") return FileKind::kRa;
    if (ext == ".mid") return FileKind::kMid;
    if (ext == ".wav") return FileKind::kWav;
    return FileKind::kOther;
}

// Precedence: flagged, then URL failed, then found (links only), then plain. The not-verified bit
// picks a variant only for failed and found.
int row_image(const ProjectNode& n) {
    if ((n.status & kStatusFlagged) != 0) return kRowFlagged;
    if ((n.status & project::kStatusUrlFailed) != 0) {
        return unverified(n) ? kRowFailedUnverified : kRowFailed;
    }
    const bool link = n.type == project::kFileLink || n.type == project::kUrlLink;
    if ((n.status & kStatusFound) != 0 && link) {
        return unverified(n) ? kRowFoundUnverified : kRowFound;
    }
    return kRowPlain;
}

// Every type other than file and URL links gets the folder image. Only mp2, mp3 and ra file links
// have sample variants.
int tree_image(const ProjectNode& n) {
    if (n.type == project::kUrlLink) {
        return (n.status & project::kStatusUrlFailed) != 0 ? kTreeUrlFailed : kTreeUrl;
    }
    if (n.type != project::kFileLink) return kTreeFolder;
    switch (file_kind(n.url)) {
        case FileKind::kMp2:
            return sample_only(n) ? kTreeMp2Sample : kTreeMp2;
        case FileKind::kMp3:
            return sample_only(n) ? kTreeMp3Sample : kTreeMp3;
        case FileKind::kRa:
            return sample_only(n) ? kTreeRaSample : kTreeRa;
        case FileKind::kMid:
            return kTreeMid;
        case FileKind::kWav:
            return kTreeWav;
        case FileKind::kOther:
            break;
    }
    return kTreeOther;
}

StateImage state_image(const ProjectNode& n) {
    // Non-file nodes get the default StateImage. The sample flag is set only for the three kinds
    // that have samples, so a mid file's sample bit is ignored.
    if (n.type != project::kFileLink) return {};
    const FileKind kind = file_kind(n.url);
    const bool has_sample =
        kind == FileKind::kMp2 || kind == FileKind::kMp3 || kind == FileKind::kRa;
    return {true, kind, has_sample && sample_only(n)};
}

}  // namespace app
