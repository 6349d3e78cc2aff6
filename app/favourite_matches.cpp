/*
 * Fills the Search root from the favourite folders. It clears the root and splits the title into
 * keywords. It collects the matching file links found under every top-level folder after the
 * first, using found to skip urls already taken. Then it appends a field-by-field copy of each
 * match, so the originals stay where they are.
 */
#include "app/favourite_matches.h"

#include <memory>
#include <vector>

#include "project/project_node.h"
#include "rules/search_request.h"

namespace app {

int copy_matching_favourites(const std::string& title, std::set<std::string>& found) {
    project::ProjectNode* root = project::search_root();
    // Without a Search root nothing is cleared or copied.
    if (root == nullptr) return 0;
    project::remove_children(root);
    if (title.empty()) return 0;
    const std::vector<std::string> terms = rules::split_keywords(title);
    const auto& top = project::project_tree().top;
    // Collected first: the copies go under the root, which is part of the
    // tree being walked.
    std::vector<const project::ProjectNode*> matches;
    auto consider = [&](const project::ProjectNode& n, int) {
        if (n.type != project::kFileLink) return;
        bool match = rules::keyword_match(terms, n.name.c_str()) ||
                     rules::keyword_match(terms, n.url.c_str());
        // The url is inserted even when no copy would be needed twice: a second link with the same
        // url, anywhere in the folders, is skipped.
        if (match && found.insert(n.url).second) matches.push_back(&n);
    };
    // Index 0 is passed over: only the later top-level nodes and their subtrees are searched.
    for (std::size_t i = 1; i < top.size(); ++i) {
        consider(*top[i], 0);
        project::walk(top[i]->children, consider);
    }
    for (const project::ProjectNode* n : matches) {
        auto copy = std::make_unique<project::ProjectNode>();
        copy->name = n->name;
        copy->url = n->url;
        copy->source = n->source;
        copy->order = n->order;
        copy->date = n->date;
        copy->status = n->status;
        copy->type = n->type;
        copy->genre = n->genre;
        copy->id = n->id;
        copy->size = n->size;
        copy->value_v = n->value_v;
        project::append_node(root, std::move(copy));
    }
    return static_cast<int>(matches.size());
}

}  // namespace app
