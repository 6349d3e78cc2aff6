// TextTree: a compressed prefix tree mapping texts to one pointer-sized
// value (0 = not stored). Holds the translation table and sets of addresses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace core {

struct TextTreeNode {
    std::string fragment;                   // the part of the key this node adds
    std::unique_ptr<TextTreeNode> sibling;  // next alternative, other first character
    std::unique_ptr<TextTreeNode> child;    // first continuation of this fragment
    std::intptr_t value = 0;                // 0: no key ends here

    TextTreeNode() = default;
    TextTreeNode(const TextTreeNode&) = delete;
    TextTreeNode& operator=(const TextTreeNode&) = delete;
    ~TextTreeNode();
};

// The tree is its first node; empty while absent.
using TextTree = std::unique_ptr<TextTreeNode>;

// Stores value under key (a second insert of a key replaces its value).
// Returns the node that now holds the value; null for an absent key.
TextTreeNode* TextTree_Insert(TextTree& tree, const char* key, std::intptr_t value);

// The value stored under key, 0 when none (exact case).
std::intptr_t TextTree_Find(const TextTree& tree, const char* key);

// The same ignoring letter case.
std::intptr_t TextTree_Find_NoCase(const TextTree& tree, const char* key);

// Releases every node (not the values).
void TextTree_Free(TextTree& tree);

}  // namespace core
