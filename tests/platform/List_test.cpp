/*
 * Checks BList as a plain ordered array of pointers: adding, removing, reordering, searching,
 * sorting, iterating and copying. Tests build a list with MakeList(), change it, and compare the
 * result of Contents() with the expected values, so both the order and the count are checked.
 * Calls that must fail are mixed in, and the contents afterwards show that they changed nothing.
 * The last test uses a std::vector as a model and applies the same operations to both.
 */
#include <List.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Items are small integers disguised as pointers, so contents read plainly.
void* Item(intptr_t value)
{
	// The pointers are only stored and compared, never followed. Item(0) is a null pointer, which
	// the list has to keep like any other item.
	return reinterpret_cast<void*>(value);
}

std::vector<intptr_t> Contents(const BList& list)
{
	std::vector<intptr_t> values;
	for (int32 i = 0; i < list.CountItems(); i++)
		values.push_back(reinterpret_cast<intptr_t>(list.ItemAt(i)));
	return values;
}

BList MakeList(std::initializer_list<intptr_t> values, int32 blockSize = 20)
{
	BList list(blockSize);
	for (intptr_t value : values)
		list.AddItem(Item(value));
	return list;
}

typedef std::vector<intptr_t> Values;

TEST(List, AddsAtEndAndAtIndex)
{
	BList list = MakeList({1, 2, 3});
	EXPECT_TRUE(list.AddItem(Item(0), 0));
	// The list has four items by now, so index 4 equals the count and appends.
	EXPECT_TRUE(list.AddItem(Item(9), 4));
	EXPECT_TRUE(list.AddItem(Item(5), 2));
	// After three additions there are six items, so 6 would be the last index accepted.
	EXPECT_FALSE(list.AddItem(Item(7), 7));
	EXPECT_FALSE(list.AddItem(Item(7), -1));
	EXPECT_EQ(Contents(list), (Values{0, 1, 5, 2, 3, 9}));
}

TEST(List, OutOfRangeAccessGivesNull)
{
	BList list = MakeList({1, 2});
	EXPECT_EQ(list.ItemAt(2), nullptr);
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(list.RemoveItem(int32(5)), nullptr);
	EXPECT_FALSE(list.ReplaceItem(2, Item(3)));
	EXPECT_FALSE(list.SwapItems(0, 2));
	EXPECT_FALSE(list.MoveItem(-1, 0));
	// The start index must name an existing item; 2 equals the count and is refused, whatever the
	// number of items asked for.
	EXPECT_FALSE(list.RemoveItems(2, 1));

	BList empty;
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_EQ(empty.FirstItem(), nullptr);
	EXPECT_EQ(empty.LastItem(), nullptr);
	EXPECT_EQ(Contents(list), (Values{1, 2}));
}

TEST(List, RemovesByIndexByItemAndByRange)
{
	BList list = MakeList({1, 2, 3, 4, 5, 6, 7});
	EXPECT_EQ(list.RemoveItem(int32(0)), Item(1));
	EXPECT_TRUE(list.RemoveItem(Item(4)));
	EXPECT_FALSE(list.RemoveItem(Item(42)));
	// At this point the list is 2, 3, 5, 6, 7, so two items from index 1 on are 3 and 5.
	EXPECT_TRUE(list.RemoveItems(1, 2));
	EXPECT_EQ(Contents(list), (Values{2, 6, 7}));
	// A count past the end stops at the end.
	EXPECT_TRUE(list.RemoveItems(1, 100));
	EXPECT_EQ(Contents(list), (Values{2}));
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	// An emptied list must be usable again.
	EXPECT_TRUE(list.AddItem(Item(8)));
	EXPECT_EQ(Contents(list), (Values{8}));
}

TEST(List, AddsListsIncludingItself)
{
	BList list = MakeList({1, 2});
	BList other = MakeList({8, 9});
	EXPECT_TRUE(list.AddList(&other, 1));
	EXPECT_EQ(Contents(list), (Values{1, 8, 9, 2}));
	// The list is source and target at once: it grows while it is being read, and must append just
	// the four items it had at the start.
	EXPECT_TRUE(list.AddList(&list));
	EXPECT_EQ(Contents(list), (Values{1, 8, 9, 2, 1, 8, 9, 2}));
	EXPECT_FALSE(list.AddList(&other, 99));
	EXPECT_FALSE(list.AddList(nullptr));
}

TEST(List, ReordersItems)
{
	struct Case
	{
		const char* name;
		// A plain function pointer is enough, since the lambdas below capture nothing.
		bool (*reorder)(BList&);
		Values expected;
	};
	const Case cases[] = {
	    {"swap", [](BList& l) { return l.SwapItems(0, 3); }, {4, 2, 3, 1, 5}},
	    {"move forward", [](BList& l) { return l.MoveItem(0, 3); }, {2, 3, 4, 1, 5}},
	    {"move backward", [](BList& l) { return l.MoveItem(4, 1); }, {1, 5, 2, 3, 4}},
	    {"move in place", [](BList& l) { return l.MoveItem(2, 2); }, {1, 2, 3, 4, 5}},
	    {"replace", [](BList& l) { return l.ReplaceItem(2, Item(9)); }, {1, 2, 9, 4, 5}},
	};
	for (const Case& test : cases) {
		// Every case gets a fresh list. MoveItem(0, 3) takes out the 1 and lets 2, 3 and 4 move
		// up, so that the 1 ends at index 3.
		BList list = MakeList({1, 2, 3, 4, 5});
		EXPECT_TRUE(test.reorder(list)) << test.name;
		EXPECT_EQ(Contents(list), test.expected) << test.name;
	}
}

TEST(List, SortPassesPointersToTheItems)
{
	BList list = MakeList({3, 1, 2});
	// As with qsort(), the comparison receives the addresses of the slots rather than the items,
	// so each argument is followed once to get the value.
	list.SortItems([](const void* a, const void* b) {
		intptr_t x = *static_cast<const intptr_t*>(a);
		intptr_t y = *static_cast<const intptr_t*>(b);
		return x < y ? -1 : (x > y ? 1 : 0);
	});
	EXPECT_EQ(Contents(list), (Values{1, 2, 3}));
}

TEST(List, FindsItems)
{
	BList list = MakeList({5, 6, 5});
	// With duplicates, the first match counts.
	EXPECT_EQ(list.IndexOf(Item(5)), 0);
	EXPECT_EQ(list.IndexOf(static_cast<const void*>(Item(6))), 1);
	EXPECT_EQ(list.IndexOf(Item(7)), -1);
	EXPECT_TRUE(list.HasItem(Item(6)));
	EXPECT_FALSE(list.HasItem(static_cast<const void*>(Item(7))));
	EXPECT_EQ(list.FirstItem(), Item(5));
	EXPECT_EQ(list.LastItem(), Item(5));
	EXPECT_EQ(static_cast<void**>(list.Items())[1], Item(6));
	EXPECT_EQ(list.ItemAtFast(2), Item(5));
}

TEST(List, DoForEachStopsWhenToldTo)
{
	BList list = MakeList({1, 2, 3, 4});
	std::vector<intptr_t> seen;
	// A true result ends the iteration. The item that caused it has already been visited, so 3 is
	// recorded and 4 is not.
	list.DoForEach(
	    [](void* item, void* arg) {
		    auto* visited = static_cast<std::vector<intptr_t>*>(arg);
		    visited->push_back(reinterpret_cast<intptr_t>(item));
		    return reinterpret_cast<intptr_t>(item) == 3;
	    },
	    &seen);
	EXPECT_EQ(seen, (Values{1, 2, 3}));

	// This form of DoForEach() passes no extra argument, so the callback counts in a static. It is
	// reset by hand because a static keeps its value if the test is run again in the same process.
	static int sCalls;
	sCalls = 0;
	list.DoForEach([](void*) { return ++sCalls == 2; });
	EXPECT_EQ(sCalls, 2);
}

TEST(List, CopiesAreIndependent)
{
	BList original = MakeList({1, 2});
	BList copy(original);
	copy.AddItem(Item(3));
	BList assigned;
	assigned = copy;
	// Removing from the assigned list must not reach the one it was assigned from, nor the
	// original behind that.
	assigned.RemoveItem(int32(0));
	EXPECT_EQ(Contents(original), (Values{1, 2}));
	EXPECT_EQ(Contents(copy), (Values{1, 2, 3}));
	EXPECT_EQ(Contents(assigned), (Values{2, 3}));
	EXPECT_TRUE(copy == MakeList({1, 2, 3}));
	EXPECT_TRUE(copy != original);
}

// Small blocks force many reallocations on the way up and down.
TEST(List, KeepsOrderThroughGrowthAndShrinking)
{
	BList list(3);
	Values expected;
	for (intptr_t i = 0; i < 1000; i++) {
		// Inserting at i / 2 keeps hitting the middle: after five rounds the order is 1, 3, 4, 2,
		// 0. Items on both sides therefore have to survive each reallocation.
		ASSERT_TRUE(list.AddItem(Item(i), int32(i / 2)));
		expected.insert(expected.begin() + i / 2, i);
	}
	EXPECT_EQ(Contents(list), expected);
	// Shrinks from 1000 items to 10, removing at a third of the length each time, starting with
	// index 333.
	while (list.CountItems() > 10) {
		int32 index = list.CountItems() / 3;
		ASSERT_EQ(list.RemoveItem(index), Item(expected[size_t(index)]));
		expected.erase(expected.begin() + index);
	}
	EXPECT_EQ(Contents(list), expected);
}

} // namespace
