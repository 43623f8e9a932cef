/*
 * Exercises CKeyList, a list of records kept in ascending key order with a cursor that Insert,
 * Find, Remove and the First/Next walk move. The tests follow the cursor closely, because Current
 * and CurrentKey refer to wherever the last call left it.
 */
#include "foundation/key_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The range loop visits the nodes without moving the list's cursor, so a test can still check the
// cursor afterwards.
template <typename T>
std::vector<WORD> Keys(const CKeyList<T>& list) {
    std::vector<WORD> keys;
    for (auto& node : list) keys.push_back(node.key);
    return keys;
}
}  // namespace

TEST(KeyList, InsertKeepsOrderAndResetsDuplicates) {
    CKeyList<std::string> list;
    for (WORD k : {5, 2, 9}) {
        ASSERT_TRUE(list.Insert(k));
        *list.Current() = "v" + std::to_string(k);
    }
    // The key exists, so the count stays at 3, but the cursor goes to it and its record is reset.
    ASSERT_TRUE(list.Insert(2));
    EXPECT_EQ(Keys(list), (std::vector<WORD>{2, 5, 9}));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.CurrentKey(), 2);
    EXPECT_EQ(*list.Current(), "");  // a default record replaced the old one
    EXPECT_EQ(list.Tail()->key, 9);
}

TEST(KeyList, FindLeavesTheCursor) {
    CKeyList<int> list;
    for (WORD k : {2, 5, 9}) list.Insert(k);
    // A miss leaves the cursor on the first larger key, 5 here, or on null when there is none, as
    // for 10.
    EXPECT_EQ(list.Find(4), nullptr);
    EXPECT_EQ(list.CurrentKey(), 5);
    EXPECT_EQ(list.Find(10), nullptr);
    EXPECT_EQ(list.Cursor(), nullptr);
    ASSERT_NE(list.Find(9), nullptr);
    EXPECT_EQ(list.CurrentKey(), 9);
}

TEST(KeyList, RemoveMovesHeadTailAndCursor) {
    CKeyList<int> list;
    for (WORD k : {1, 2, 3}) list.Insert(k);
    EXPECT_TRUE(list.Remove(3));
    EXPECT_EQ(list.Tail()->key, 2);
    EXPECT_EQ(list.Cursor(), nullptr);  // behind the removed tail
    EXPECT_TRUE(list.Remove(1));
    EXPECT_EQ(list.Head()->key, 2);
    // Removing a node puts the cursor on the one behind it: 2 after 1 is gone.
    EXPECT_EQ(list.CurrentKey(), 2);
    EXPECT_FALSE(list.Remove(7));
    EXPECT_TRUE(list.Remove(2));
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Cursor(), nullptr);
    EXPECT_EQ(list.GetCount(), 0u);
    list.Insert(4);
    EXPECT_EQ(list.Head(), list.Tail());
}

TEST(KeyList, WalkingAndDuplicates) {
    CKeyList<int> list(CKeyList<int>::kAllowDuplicates);
    list.Insert(3);
    *list.Current() = 1;
    list.Insert(3);
    *list.Current() = 2;  // in front of the equal key
    std::vector<int> seen;
    // First and Next return null past the end, which stops the walk.
    for (int* r = list.First(); r; r = list.Next()) seen.push_back(*r);
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
    EXPECT_EQ(list.GetCount(), 2u);
}
