/*
 * Checks that copying favourites that match a search term replaces the search root's results with
 * matching file links from the top-level favourite folders, nested folders included. It also
 * checks that a URL found twice is copied once, that the favourites themselves are left alone, and
 * that an empty term only clears the results.
 */
#include "app/favourite_matches.h"

#include <gtest/gtest.h>

#include "project/project_node.h"
#include "tests/project/model_check.h"

namespace {

// Builds a detached node of the given type, name and URL for append_node to take over.
std::unique_ptr<project::ProjectNode> link(int16_t type, const std::string& name,
                                           const std::string& url) {
    auto n = std::make_unique<project::ProjectNode>();
    n->type = type;
    n->name = name;
    n->url = url;
    return n;
}

TEST(FavouriteMatches, MatchingFileLinksGoUnderTheSearchRootOnce) {
    project::clear_tree();
    project::ProjectNode* root = project::insert_search_root();
    project::append_node(root, link(project::kFileLink, "old result", "http://old/"));
    // A null parent makes the folder a top-level node beside the search root.
    project::ProjectNode* fav = project::append_node(nullptr, link(project::kFolder, "Live", ""));
    project::append_node(fav, link(project::kFileLink, "Roxy Live.mp3", "http://a/roxy.mp3"));
    project::append_node(fav, link(project::kUrlLink, "Live page", "http://a/live.html"));
    project::ProjectNode* inner = project::append_node(fav, link(project::kFolder, "More", ""));
    // This file link has no name, so it can only match through its URL.
    project::append_node(inner, link(project::kFileLink, "", "http://b/live-set.mp3"));
    project::append_node(inner, link(project::kFileLink, "Studio.mp3", "http://b/studio.mp3"));
    project::ProjectNode* other =
        project::append_node(nullptr, link(project::kFolder, "Copies", ""));
    // The name matches, but the URL is the same as the first match's, so it is not copied again.
    project::append_node(other, link(project::kFileLink, "Roxy Live again", "http://a/roxy.mp3"));

    std::set<std::string> found;
    test_support::TreeCheck view;  // the results list follows the search root
    // "live" matches "Roxy Live.mp3" although the case differs. "Live page" is left out because it
    // is a URL link, and "Studio.mp3" because it does not match.
    EXPECT_EQ(app::copy_matching_favourites("live", found), 2);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->url, "http://a/roxy.mp3");
    EXPECT_EQ(root->children[1]->url, "http://b/live-set.mp3");
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(fav->children.size(), 3u);  // the favourites themselves stay

    EXPECT_EQ(app::copy_matching_favourites("", found), 0);
    EXPECT_TRUE(root->children.empty());
    // The old result is removed before the two copies are inserted; the empty-term call then
    // removes both rows in one range.
    EXPECT_EQ(view.heard, (std::vector<std::string>{"remove Search 0-0", "insert Search 0-0",
                                                    "insert Search 1-1", "remove Search 0-1"}));
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    project::clear_tree();
}

}  // namespace
