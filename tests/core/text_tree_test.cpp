/*
 * Tests the compressed prefix tree that maps strings to integer values. The cases cover how
 * inserts split a fragment shared by two keys, what lookups give for exact, partial and absent
 * keys, case-insensitive lookup, and freeing a very large tree. A lookup that does not end exactly
 * on a stored key gives 0.
 */
#include "core/text_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::TextTree;

TEST(TextTree, SplitsSharedPrefixes) {
    // TextTree is used as a pointer to the root node, which insert and free update through the
    // variable; TextTree_Free sets it back to null.
    TextTree tree;
    core::TextTree_Insert(tree, "abc", 1);
    core::TextTree_Insert(tree, "abd", 2);
    ASSERT_NE(tree, nullptr);
    // The common "ab" becomes the parent fragment, and the remainders become its first child and
    // that child's sibling.
    EXPECT_EQ(tree->fragment, "ab");
    ASSERT_NE(tree->child, nullptr);
    EXPECT_EQ(tree->child->fragment, "c");
    ASSERT_NE(tree->child->sibling, nullptr);
    EXPECT_EQ(tree->child->sibling->fragment, "d");
    EXPECT_EQ(core::TextTree_Find(tree, "ab"), 0);
    EXPECT_EQ(core::TextTree_Find(tree, "abc"), 1);
    EXPECT_EQ(core::TextTree_Find(tree, "abd"), 2);
    EXPECT_EQ(core::TextTree_Find(tree, "abcd"), 0);
    EXPECT_EQ(core::TextTree_Find(tree, "x"), 0);
}

TEST(TextTree, KeyEndingInsideAFragment) {
    TextTree tree;
    core::TextTree_Insert(tree, "abc", 1);
    // The shorter key ends inside the fragment "abc", and afterwards the root holds its value 7.
    core::TextTree_Insert(tree, "ab", 7);
    EXPECT_EQ(tree->value, 7);
    EXPECT_EQ(core::TextTree_Find(tree, "ab"), 7);
    EXPECT_EQ(core::TextTree_Find(tree, "abc"), 1);
    core::TextTree_Insert(tree, "ab", 8);  // a second insert replaces the value
    EXPECT_EQ(core::TextTree_Find(tree, "ab"), 8);
    core::TextTree_Insert(tree, "", 9);
    EXPECT_EQ(core::TextTree_Find(tree, ""), 9);
    // A null key inserts nothing and returns null, and a null lookup gives 0.
    EXPECT_EQ(core::TextTree_Insert(tree, nullptr, 1), nullptr);
    EXPECT_EQ(core::TextTree_Find(tree, nullptr), 0);
}

TEST(TextTree, CaseInsensitiveLookup) {
    TextTree tree;
    core::TextTree_Insert(tree, "1001:OK", 5);
    EXPECT_EQ(core::TextTree_Find_NoCase(tree, "1001:ok"), 5);
    // The exact lookup still tells case apart.
    EXPECT_EQ(core::TextTree_Find(tree, "1001:ok"), 0);
}

TEST(TextTree, ManyKeysAndDeepChainsAreFreedWithoutRecursion) {
    TextTree tree;
    // Keys that each add one level and keys that each add one sibling.
    std::string key;
    // Each key extends the previous one by a letter, so the tree grows 20000 levels deep; the "z"
    // keys then branch side by side from a shared prefix.
    for (int i = 0; i < 20000; ++i) {
        key += static_cast<char>('a' + i % 26);
        core::TextTree_Insert(tree, key.c_str(), i + 1);
    }
    for (int i = 0; i < 200; ++i) {
        std::string k = "z" + std::to_string(i);
        core::TextTree_Insert(tree, k.c_str(), 100000 + i);
    }
    EXPECT_EQ(core::TextTree_Find(tree, key.c_str()), 20000);
    EXPECT_EQ(core::TextTree_Find(tree, "z123"), 100123);
    core::TextTree_Free(tree);
    EXPECT_EQ(tree, nullptr);
    core::TextTree_Free(tree);  // an absent tree: nothing happens
}

}  // namespace
