/*
 * Checks byte swapping against a reference reversal computed here, so an expected value never
 * comes from the functions under test. Since swap_data() works in place, the tests hand it a fresh
 * copy of one constant sample and compare the whole buffer afterwards. Tables pair type codes and
 * actions with the expected outcome, covering both the returned status and the bytes, because a
 * refused call must also leave the data as it was. The last test looks at the conversion macros
 * through the bytes they leave in memory.
 */
#include <ByteOrder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Sixteen bytes hold whole elements of 2, 4 and 8 bytes, and no value occurs twice, so a byte that
// lands in the wrong place always shows.
const Bytes kSample = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                       0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};

// kSample with each run of `unit` bytes reversed.
Bytes Reversed(size_t unit)
{
	Bytes bytes = kSample;
	// The unit must divide the sample's size, or the last run would index past the end. With unit
	// 4 the first run swaps bytes 0 and 3, then 1 and 2, turning 01 02 03 04 into 04 03 02 01.
	for (size_t start = 0; start < bytes.size(); start += unit) {
		for (size_t i = 0; i < unit / 2; i++)
			std::swap(bytes[start + i], bytes[start + unit - 1 - i]);
	}
	return bytes;
}

struct SwapCase
{
	const char* name;
	type_code type;
	size_t unit;
};

// Structures swap member by member: a rect is four floats, not one block.
const SwapCase kSwapped[] = {
    {"int16", B_INT16_TYPE, 2},
    {"uint16", B_UINT16_TYPE, 2},
    {"int32", B_INT32_TYPE, 4},
    {"uint32", B_UINT32_TYPE, 4},
    {"float", B_FLOAT_TYPE, 4},
    {"point", B_POINT_TYPE, 4},
    {"rect", B_RECT_TYPE, 4},
    {"size", B_SIZE_TYPE, 4},
    {"int64", B_INT64_TYPE, 8},
    {"uint64", B_UINT64_TYPE, 8},
    {"double", B_DOUBLE_TYPE, 8},
    {"off_t", B_OFF_T_TYPE, 8},
    {"size_t", B_SIZE_T_TYPE, sizeof(size_t)},
    {"pointer", B_POINTER_TYPE, sizeof(void*)},
};

TEST(ByteOrder, SwapsEachElementByType)
{
	for (const SwapCase& test : kSwapped) {
		Bytes data = kSample;
		EXPECT_EQ(swap_data(test.type, data.data(), data.size(), B_SWAP_ALWAYS), B_OK) << test.name;
		EXPECT_EQ(data, Reversed(test.unit)) << test.name;
		EXPECT_TRUE(is_type_swapped(test.type)) << test.name;
	}
}

TEST(ByteOrder, SwapsOnlyWhenTheActionCrossesTheHostOrder)
{
	// A host has one order, so two of the four directed actions must swap and the other two must
	// succeed without touching the data.
	const struct
	{
		swap_action action;
		bool swaps;
	} cases[] = {
	    {B_SWAP_HOST_TO_LENDIAN, bool(B_HOST_IS_BENDIAN)},
	    {B_SWAP_LENDIAN_TO_HOST, bool(B_HOST_IS_BENDIAN)},
	    {B_SWAP_HOST_TO_BENDIAN, bool(B_HOST_IS_LENDIAN)},
	    {B_SWAP_BENDIAN_TO_HOST, bool(B_HOST_IS_LENDIAN)},
	    {B_SWAP_ALWAYS, true},
	};
	for (const auto& test : cases) {
		Bytes data = kSample;
		EXPECT_EQ(swap_data(B_INT32_TYPE, data.data(), data.size(), test.action), B_OK);
		EXPECT_EQ(data, test.swaps ? Reversed(4) : kSample) << int(test.action);
	}
}

TEST(ByteOrder, LeavesByteDataAloneAndRefusesWhatItCannotSwap)
{
	const type_code unordered[] = {B_STRING_TYPE, B_CHAR_TYPE, B_INT8_TYPE,      B_UINT8_TYPE,
	                               B_BOOL_TYPE,   B_RAW_TYPE,  B_RGB_COLOR_TYPE, B_MIME_TYPE};
	for (type_code type : unordered) {
		Bytes data = kSample;
		EXPECT_EQ(swap_data(type, data.data(), data.size(), B_SWAP_ALWAYS), B_OK) << type;
		EXPECT_EQ(data, kSample) << type;
		EXPECT_FALSE(is_type_swapped(type)) << type;
	}

	// Unlike the byte-wise types above, these are refused with B_BAD_VALUE. The type query answers
	// false for both groups, so only the status tells them apart.
	const type_code unknown[] = {B_MESSAGE_TYPE, B_MESSENGER_TYPE, B_REF_TYPE, 'none'};
	for (type_code type : unknown) {
		Bytes data = kSample;
		EXPECT_EQ(swap_data(type, data.data(), data.size(), B_SWAP_ALWAYS), B_BAD_VALUE) << type;
		EXPECT_EQ(data, kSample) << type;
		EXPECT_FALSE(is_type_swapped(type)) << type;
	}
}

TEST(ByteOrder, RejectsPartialElementsAndBadActions)
{
	Bytes data = kSample;
	// Six bytes are one and a half elements. The comparison below shows that the leading whole
	// element was not swapped either.
	EXPECT_EQ(swap_data(B_INT32_TYPE, data.data(), 6, B_SWAP_ALWAYS), B_BAD_VALUE);
	EXPECT_EQ(swap_data(B_INT32_TYPE, data.data(), data.size(), swap_action(42)), B_BAD_VALUE);
	EXPECT_EQ(swap_data(B_INT32_TYPE, nullptr, 4, B_SWAP_ALWAYS), B_BAD_VALUE);
	EXPECT_EQ(data, kSample);
	// A null pointer is accepted when there is nothing to swap.
	EXPECT_EQ(swap_data(B_INT32_TYPE, nullptr, 0, B_SWAP_ALWAYS), B_OK);
}

TEST(ByteOrder, SwapsUnalignedData)
{
	// One extra byte in front moves the doubles off their natural alignment.
	Bytes data(kSample.size() + 1, 0);
	std::memcpy(data.data() + 1, kSample.data(), kSample.size());
	EXPECT_EQ(swap_data(B_DOUBLE_TYPE, data.data() + 1, kSample.size(), B_SWAP_ALWAYS), B_OK);
	EXPECT_EQ(Bytes(data.begin() + 1, data.end()), Reversed(8));
}

TEST(ByteOrder, MacrosProduceTheNamedOrder)
{
	uint32 big = B_HOST_TO_BENDIAN_INT32(0x01020304u);
	unsigned char bytes[4];
	std::memcpy(bytes, &big, 4);
	EXPECT_EQ(bytes[0], 0x01);
	EXPECT_EQ(bytes[3], 0x04);

	uint32 little = B_HOST_TO_LENDIAN_INT32(0x01020304u);
	std::memcpy(bytes, &little, 4);
	EXPECT_EQ(bytes[0], 0x04);

	// Round trips only show that two directions undo each other; the byte checks above pin the
	// order itself.
	EXPECT_EQ(B_BENDIAN_TO_HOST_INT16(B_HOST_TO_BENDIAN_INT16(0x1234)), 0x1234);
	EXPECT_EQ(B_LENDIAN_TO_HOST_INT64(B_HOST_TO_LENDIAN_INT64(0x0102030405060708ull)),
	          0x0102030405060708ull);
	EXPECT_EQ(B_BENDIAN_TO_HOST_DOUBLE(B_HOST_TO_BENDIAN_DOUBLE(-2.5)), -2.5);
	EXPECT_EQ(B_BENDIAN_TO_HOST_FLOAT(B_HOST_TO_BENDIAN_FLOAT(0.125f)), 0.125f);
	EXPECT_EQ(__swap_int16(0x1234), 0x3412);
	EXPECT_EQ(__swap_int64(0x0102030405060708ull), 0x0807060504030201ull);
	EXPECT_NE(B_HOST_IS_LENDIAN, B_HOST_IS_BENDIAN);
}

} // namespace
