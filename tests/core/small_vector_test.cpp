// The short inline list: where its elements live as it grows (inside it, in adopted room, on the
// heap), that they survive each move, and erasing and assigning.
#include "ze/zsmallvector.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

struct Pair {
    int key;
    uint32_t value;
};

enum class Where { Inline, Adopted, Heap };

template <size_t N> Where whereOf(const ZSmallVector<Pair, N> &list, const Pair *room) {
    if (list.onHeap()) return Where::Heap;
    return list.data() == room ? Where::Adopted : Where::Inline;
}

// Pushes `count` pairs and checks where they live and that every one kept its value.
template <size_t N> void pushAndCheck(ZSmallVector<Pair, N> &list, const Pair *room, size_t count, Where where) {
    for (size_t i = 0; i < count; ++i) list.push_back({int(i), uint32_t(i * 7)});
    EXPECT_EQ(whereOf(list, room), where);
    ASSERT_EQ(list.size(), count);
    EXPECT_GE(list.capacity(), count);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(list[i].key, int(i));
        EXPECT_EQ(list[i].value, uint32_t(i * 7));
    }
}

TEST(SmallVector, ElementsLiveInsideUntilTheyOutgrowIt) {
    struct Case {
        size_t count;
        Where where;
    } cases[] = {{0, Where::Inline}, {1, Where::Inline}, {4, Where::Inline}, {5, Where::Heap}, {100, Where::Heap}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        ZSmallVector<Pair, 4> list;
        EXPECT_EQ(list.capacity(), 4u);
        pushAndCheck(list, nullptr, c.count, c.where);
    }
}

TEST(SmallVector, AdoptedRoomIsUsedUntilOutgrown) {
    struct Case {
        uint32_t room;
        size_t count;
        Where where;
    } cases[] = {{3, 0, Where::Adopted}, {3, 3, Where::Adopted}, {3, 4, Where::Heap}, {0, 1, Where::Heap},
                 {0, 0, Where::Adopted}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.room << " " << c.count);
        std::vector<Pair> room(c.room + 1);
        ZSmallVector<Pair> list;
        EXPECT_EQ(sizeof list, 16u); // as small as a pointer and two counts
        list.adopt(room.data(), c.room);
        pushAndCheck(list, room.data(), c.count, c.where);
    }
}

// Adopting room gives up a heap the list had: nothing leaks (under ASan) and the room is used.
TEST(SmallVector, AdoptingAfterGrowingFreesTheHeap) {
    ZSmallVector<Pair, 2> list;
    pushAndCheck(list, nullptr, 10, Where::Heap);
    Pair room[4];
    list.adopt(room, 4);
    EXPECT_TRUE(list.empty());
    pushAndCheck(list, room, 4, Where::Adopted);
}

TEST(SmallVector, EraseAndAssign) {
    struct Case {
        size_t count, from, to;
    } cases[] = {{6, 0, 0}, {6, 0, 6}, {6, 2, 4}, {6, 5, 6}, {20, 1, 19}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.from << " " << c.to);
        ZSmallVector<int, 8> list;
        std::vector<int> expected(c.count);
        std::iota(expected.begin(), expected.end(), 0);
        list.assign(expected.data(), expected.data() + expected.size());
        ASSERT_EQ(list.size(), c.count);
        list.erase(list.begin() + c.from, list.begin() + c.to);
        expected.erase(expected.begin() + long(c.from), expected.begin() + long(c.to));
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), expected);
        // Assigning a shorter list over a longer one keeps nothing of the old.
        const int two[] = {40, 41};
        list.assign(two, two + 2);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{40, 41}));
        list.clear();
        EXPECT_TRUE(list.empty());
    }
}

} // namespace
