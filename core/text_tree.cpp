#include "core/text_tree.h"

#include <cctype>
#include <vector>

namespace core {

namespace {

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Walks down the tree; `same` compares two characters.
template <typename Same>
std::intptr_t find(const TextTree& tree, const char* key, Same same) {
    if (key == nullptr) return 0;
    const TextTreeNode* node = tree.get();
    while (node != nullptr) {
        // The sibling whose fragment starts with the key's next character.
        while (node != nullptr && !same(node->fragment.c_str()[0], *key))
            node = node->sibling.get();
        if (node == nullptr) return 0;
        const char* frag = node->fragment.c_str();
        std::size_t i = 0;
        while (frag[i] != 0 && key[i] != 0 && same(frag[i], key[i])) ++i;
        if (frag[i] == 0 && key[i] == 0) return node->value;
        if (frag[i] != 0) return 0;  // mismatch, or the key ended inside the fragment
        key += i;
        node = node->child.get();
    }
    return 0;
}

std::unique_ptr<TextTreeNode> make_node(const char* fragment, std::intptr_t value) {
    auto node = std::make_unique<TextTreeNode>();
    node->fragment = fragment;
    node->value = value;
    return node;
}

TextTreeNode* append_sibling(std::unique_ptr<TextTreeNode>* slot,
                             std::unique_ptr<TextTreeNode> node) {
    while (*slot != nullptr) slot = &(*slot)->sibling;
    *slot = std::move(node);
    return slot->get();
}

}  // namespace

TextTreeNode::~TextTreeNode() {
    // Sibling chains and child chains may be long: take them apart without
    // recursion so that no tree can exhaust the stack.
    std::vector<std::unique_ptr<TextTreeNode>> pending;
    if (sibling) pending.push_back(std::move(sibling));
    if (child) pending.push_back(std::move(child));
    while (!pending.empty()) {
        std::unique_ptr<TextTreeNode> n = std::move(pending.back());
        pending.pop_back();
        if (n->sibling) pending.push_back(std::move(n->sibling));
        if (n->child) pending.push_back(std::move(n->child));
    }
}

TextTreeNode* TextTree_Insert(TextTree& tree, const char* key, std::intptr_t value) {
    if (key == nullptr) return nullptr;
    std::unique_ptr<TextTreeNode>* level = &tree;
    for (;;) {
        TextTreeNode* node = level->get();
        while (node != nullptr && node->fragment.c_str()[0] != *key) node = node->sibling.get();
        if (node == nullptr) return append_sibling(level, make_node(key, value));

        const char* frag = node->fragment.c_str();
        std::size_t i = 0;
        while (frag[i] != 0 && key[i] != 0 && frag[i] == key[i]) ++i;
        if (frag[i] == 0 && key[i] == 0) {
            node->value = value;
            return node;
        }
        if (frag[i] == 0) {
            key += i;
            level = &node->child;
            continue;
        }
        // Split: the rest of the fragment moves down with the old value and
        // children; the rest of the key (possibly empty) joins it there.
        auto rest = make_node(frag + i, node->value);
        rest->child = std::move(node->child);
        node->fragment.resize(i);
        node->value = key[i] == 0 ? value : 0;
        node->child = std::move(rest);
        return append_sibling(&node->child, make_node(key + i, value));
    }
}

std::intptr_t TextTree_Find(const TextTree& tree, const char* key) {
    return find(tree, key, [](char a, char b) { return a == b; });
}

std::intptr_t TextTree_Find_NoCase(const TextTree& tree, const char* key) {
    return find(tree, key, [](char a, char b) { return upper(a) == upper(b); });
}

void TextTree_Free(TextTree& tree) {
    tree.reset();
}

}  // namespace core
