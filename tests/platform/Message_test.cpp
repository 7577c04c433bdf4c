/*
 * Tests BMessage from adding, finding, replacing and removing fields through copying and comparing
 * to flattening and reading back. Two builders write the flattened bytes by hand, Flat for the
 * first version and Compact for the second, so tests can compare the output with a known layout or
 * damage a chosen part of the input. The replaced global operator new records the largest request
 * while a flag is set, which the damaged-input test uses to show that a false size does not lead
 * to a large allocation. One fixture message with many field types feeds the copy, round trip,
 * stream, truncation and mutation tests, and it must also match a stored file of the first
 * version.
 */
#include <Message.h>

#include <gtest/gtest.h>

#include <DataIO.h>
#include <Messenger.h>
#include <String.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Unflatten must never allocate more than its input justifies. To check that
// rather than hope it, the largest single allocation is recorded while a
// test arms the tracker.
namespace {
// Atomic because operator new runs on whatever thread allocates, and one test starts several
// threads. A test resets the recorded size, sets this flag, makes the call it measures and clears
// the flag again.
std::atomic<bool> sTrackAllocations{false};
std::atomic<size_t> sLargestAllocation{0};

// Out of line so that the compiler, seeing operator new inlined at a delete
// site, does not take the free() for a mismatch.
[[gnu::noinline]] void releaseMemory(void* memory)
{
	// Pairs with the malloc() in operator new; the delete operators below end here, so the two
	// must be changed together.
	free(memory);
}
} // namespace

void* operator new(size_t size)
{
	// The request is recorded before malloc() is tried, so a huge one counts even if the system
	// refuses it.
	if (sTrackAllocations.load(std::memory_order_relaxed)) {
		size_t largest = sLargestAllocation.load(std::memory_order_relaxed);
		// Raises the maximum without a lock. When another thread changes the value in between, the
		// exchange fails and reloads `largest`, so the loop ends once the stored value is at least
		// `size` or the exchange succeeds.
		while (size > largest && !sLargestAllocation.compare_exchange_weak(largest, size)) {
		}
	}
	// malloc(0) may return NULL, which the check below would take for lack of memory, while
	// operator new must return a distinct pointer even for size 0.
	void* memory = malloc(size != 0 ? size : 1);
	if (memory == NULL)
		throw std::bad_alloc();
	return memory;
}

void* operator new[](size_t size)
{
	// Goes through the scalar form so that array requests are recorded too.
	return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	// The function is noexcept, so an escaping bad_alloc would end the program; the nothrow form
	// reports failure as NULL instead.
	try {
		return operator new(size);
	} catch (const std::bad_alloc&) {
		return NULL;
	}
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	return operator new(size, std::nothrow);
}

void operator delete(void* memory) noexcept
{
	releaseMemory(memory);
}

void operator delete[](void* memory) noexcept
{
	releaseMemory(memory);
}

// The compiler may call this sized form when it knows the object's size. free() does not need the
// size, so it is dropped.
void operator delete(void* memory, size_t) noexcept
{
	releaseMemory(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
	releaseMemory(memory);
}

namespace {

typedef std::vector<char> Bytes;

// Gives Flatten() a buffer of exactly FlattenedSize() bytes, so a size that is too small shows up
// as a failed call. The failure is recorded and the bytes are returned regardless, which means the
// calling test goes on.
Bytes flatten(const BMessage& message)
{
	Bytes bytes(message.FlattenedSize());
	EXPECT_EQ(B_OK, message.Flatten(bytes.data(), bytes.size()));
	return bytes;
}

// States what a failed Unflatten() must leave behind: code 0 and no fields, whatever the message
// held before.
void expectEmpty(const BMessage& message)
{
	EXPECT_EQ(0u, message.what);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(0, message.CountNames(B_ANY_TYPE));
}

// Collects names by rising index until GetInfo() fails, so the result shows the order of the
// fields as well as which ones exist.
std::vector<std::string> fieldNames(const BMessage& message)
{
	std::vector<std::string> names;
	const char* name;
	type_code type;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++)
		names.push_back(name);
	return names;
}

// Writes the flattened form by hand (see MessageFlattening.cpp), so that a
// test can damage any part of it.
struct Flat
{
	// Grows in the order of the calls. The builder checks nothing, so a test can write counts and
	// sizes that contradict the data.
	Bytes bytes;

	// Appends the value with its lowest byte first, whatever the byte order of the machine:
	// 0x01020304 becomes 04 03 02 01.
	Flat& u32(uint32 value)
	{
		for (int shift = 0; shift < 32; shift += 8)
			bytes.push_back(char(value >> shift));
		return *this;
	}
	Flat& raw(const void* data, size_t size)
	{
		bytes.insert(bytes.end(), (const char*)data, (const char*)data + size);
		return *this;
	}
	Flat& raw(const Bytes& more) { return raw(more.data(), more.size()); }
	// A field's type, flags and NUL-terminated name.
	Flat& field(type_code type, const char* name, uint32 flags = 0)
	{
		// The stored length counts the NUL. For "x" it is 2, and the field header takes 4 + 4 + 4
		// + 2 = 14 bytes.
		return u32(type).u32(flags).u32(strlen(name) + 1).raw(name, strlen(name) + 1);
	}
	Flat& int32Field(const char* name, int32 value)
	{
		// Flag 1 marks a field of fixed-size values, which stores the count and one shared size
		// ahead of the values. With the name "x" that makes 14 + 4 + 4 + 4 = 26 bytes. Without the
		// flag, a size goes before each value instead.
		return field(B_INT32_TYPE, name, 1).u32(1).u32(4).u32(value);
	}
	// Sets the header's total size to the bytes written so far.
	Bytes sealed()
	{
		// Patches a copy, so the builder keeps its zero size and can be extended further. The size
		// sits at offsets 8 to 11, behind magic and version, so header() must have been written
		// first. A header with the int32 field "x" is 20 + 26 = 46 bytes, and byte 8 becomes 46.
		Bytes result = bytes;
		for (int i = 0; i < 4; i++)
			result[8 + i] = char(result.size() >> (8 * i));
		return result;
	}
};

// Starts a message with the 20-byte header of the first version: magic, version, total size, code
// and field count, four bytes apiece. The size stays 0 until sealed() sets it. The field count is
// whatever the caller claims, and the fields added later do not alter it.
Flat header(uint32 fieldCount, uint32 what = 'TEST')
{
	Flat flat;
	flat.raw("LMSG", 4).u32(1).u32(0).u32(what).u32(fieldCount);
	return flat;
}

// The compact form (version 2) by hand: fields go into `body`, and sealed()
// puts the header with its varint size in front.
struct Compact
{
	// The code and the field count stay outside `body` because sealed() can write them only after
	// the total size, which depends on the finished body.
	uint32 what = 'TEST';
	uint32 fieldCount = 0;
	Bytes body;

	Compact(uint32 count) : fieldCount(count) {}
	Compact& u8(uint8 value)
	{
		body.push_back(char(value));
		return *this;
	}
	Compact& u32(uint32 value)
	{
		for (int shift = 0; shift < 32; shift += 8)
			body.push_back(char(value >> shift));
		return *this;
	}
	// Writes seven bits per byte, lowest first, with the top bit set on every byte but the last.
	// 300 becomes AC 02: the low seven bits 0x2C with the top bit set, then 300 >> 7 = 2. Values
	// up to 127 take one byte, and 0 is written as a single zero byte.
	Compact& varint(uint64 value)
	{
		for (; value >= 0x80; value >>= 7)
			body.push_back(char(value | 0x80));
		body.push_back(char(value));
		return *this;
	}
	Compact& raw(const void* data, size_t size)
	{
		body.insert(body.end(), (const char*)data, (const char*)data + size);
		return *this;
	}
	Compact& raw(const Bytes& more) { return raw(more.data(), more.size()); }
	// Kind byte (type index, fixed-size bit, one-value bit) and name.
	Compact& field(uint8 kind, const char* name)
	{
		// Unlike in the first version, the name's length leaves out the NUL and none is written,
		// so "x" takes the kind byte, 01 and 78.
		return u8(kind).varint(strlen(name)).raw(name, strlen(name));
	}
	// A one-value fixed-size int32 field, its value a zigzag varint.
	Compact& int32Field(const char* name, int32 value)
	{
		// The kind is 5 | 0x20 | 0x40 = 0x65. With one value of a type whose size is known,
		// neither a count nor a size follows: "x" with value 1 is 65 01 78 02.
		return field(kInt32 | kFixed | kOne, name).varint(zigzag(value));
	}
	// Maps signed numbers so that small magnitudes give short varints: 0, -1, 1, -2 become 0, 1,
	// 2, 3. For a negative value the shift by 63 yields all ones, and the exclusive or then flips
	// the doubled value.
	static uint64 zigzag(int64 value) { return (uint64(value) << 1) ^ uint64(value >> 63); }

	// Type indexes and kind bits of the compact form.
	static const uint8 kInt32 = 5;
	// Strings use this index without the fixed-size bit, so their values are written with a length
	// in front.
	static const uint8 kString = 16;
	static const uint8 kMessage = 17;
	// Both bits lie above the type indexes, so a kind is put together with a plain or. Without the
	// 0x40 bit a value count follows the name.
	static const uint8 kFixed = 0x20;
	static const uint8 kOne = 0x40;

	// The adjustment changes the size written in the header but not the bytes that follow, which
	// lets a test claim a message one byte shorter or longer than it is.
	Bytes sealed(int64 sizeAdjustment = 0) const
	{
		Compact count(0);
		count.varint(fieldCount);
		size_t rest = 4 + 1 + 4 + count.body.size() + body.size();
		size_t total = rest + 1;
		// The total includes the varint that states it, so a longer varint raises the number it
		// must hold. With 127 other bytes the first guess is 128, which needs two bytes; the total
		// becomes 129, still two bytes, and the loop ends.
		while (rest + Compact(0).varint(total).body.size() != total)
			total = rest + Compact(0).varint(total).body.size();
		Compact header(0);
		header.raw("LMSG", 4).u8(2).varint(total + sizeAdjustment).u32(what).raw(count.body);
		Bytes result = header.body;
		result.insert(result.end(), body.begin(), body.end());
		return result;
	}
};

// A message whose second field is still to be written, behind one valid
// field: the bytes of a short damaged field alone would already fail the
// header's plausibility check on the field count.
Flat lead()
{
	// The header claims two fields and the first is written here, so the caller must append
	// exactly one more for the count to be true.
	return header(2).int32Field("lead", 1);
}

// A message nested `levels` deep, each level holding the next as "m".
Bytes nestedBomb(int levels)
{
	// Works from the inside out, because a level can state the size of its content only once that
	// is sealed. The innermost message is an empty 20-byte header and each level adds 42 bytes, so
	// 200 levels take 8420 bytes: deep nesting costs the sender little.
	Bytes inner = header(0).sealed();
	for (int i = 0; i < levels; i++)
		inner = header(1).field(B_MESSAGE_TYPE, "m").u32(1).u32(inner.size()).raw(inner).sealed();
	return inner;
}

// Builds the shared fixture: extreme integers, fields with one and with several values, fixed and
// variable sizes, and two levels of nesting. The stored file of the first version is compared with
// this message, so a field added or changed here makes ReadsAFileOfTheFirstVersion fail unless the
// file changes with it.
BMessage everyType()
{
	BMessage child('CHLD');
	child.AddString("label", "inner");
	BMessage grandChild('GRND');
	grandChild.AddRect("frame", BRect(1, 2, 3, 4));
	child.AddMessage("grand", &grandChild);

	BMessage message('TEST');
	message.AddInt8("int8", -128);
	message.AddUInt8("uint8", 255);
	message.AddInt16("int16", -32768);
	message.AddUInt16("uint16", 65535);
	message.AddInt32("int32", INT32_MIN);
	message.AddInt32("int32", INT32_MAX);
	message.AddUInt32("uint32", UINT32_MAX);
	message.AddInt64("int64", INT64_MIN);
	message.AddUInt64("uint64", UINT64_MAX);
	message.AddBool("bool", true);
	message.AddBool("bool", false);
	message.AddFloat("float", 1.5f);
	message.AddDouble("double", -2.25e300);
	message.AddPoint("point", BPoint(3.5f, -4));
	message.AddRect("rect", BRect(0, 1, 10.5f, 20));
	message.AddPointer("pointer", &message);
	// Adds a messenger as raw data of the messenger type. The round trip test reads it back as a
	// BMessenger and expects 3 as the looper token and 7 as the handler token, so the order of the
	// two matters.
	int32 tokens[2] = {3, 7};
	message.AddData("messenger", B_MESSENGER_TYPE, tokens, sizeof(tokens));
	message.AddString("string", "");
	message.AddString("string", "Grüße");
	message.AddMessage("message", &child);
	message.AddMessage("message", &grandChild);
	// Starts with a zero byte, so code that treated raw data as a string would lose it. The fields
	// below use it once as two values of two bytes and once as values of five and one bytes.
	const char blob[] = {0, 1, 2, 3, 4};
	message.AddData("fixed", 'FIXD', blob, 2, true);
	message.AddData("fixed", 'FIXD', blob + 2, 2, true);
	message.AddData("variable", 'VARD', blob, 5, false);
	message.AddData("variable", 'VARD', blob, 1, false);
	return message;
}

} // namespace

// #pragma mark - fields and their order

TEST(MessageFieldsTest, KeepFirstAddedOrderThroughRemovalsAtEverySize)
{
	// Small messages are searched linearly, larger ones through a hash
	// table; both must keep order and find every name after removals. At
	// the largest size some names share their full hash value.
	for (int32 count : {5, 50, 200000}) {
		// Names the size in failure output, since the same assertions run for all three.
		SCOPED_TRACE(count);
		BMessage message;
		for (int32 i = 0; i < count; i++)
			ASSERT_EQ(B_OK, message.AddInt32(("f" + std::to_string(i)).c_str(), i));
		// A repeated add appends a value; it does not move the field.
		ASSERT_EQ(B_OK, message.AddInt32("f0", -1));

		// Takes out the first, a middle and the last field, where the links between fields are
		// easiest to get wrong. For a count of 5 these are f0, f2 and f4.
		std::vector<int32> removed = {0, count / 2, count - 1};
		for (int32 i : removed)
			ASSERT_EQ(B_OK, message.RemoveName(("f" + std::to_string(i)).c_str()));
		// A name that was removed counts as new, so f0 now belongs at the end. For a count of 5
		// the expected order is f1, f3, f0.
		ASSERT_EQ(B_OK, message.AddInt32("f0", 100));

		std::vector<std::string> expected;
		for (int32 i = 1; i < count - 1; i++) {
			if (i != count / 2)
				expected.push_back("f" + std::to_string(i));
		}
		expected.push_back("f0");
		EXPECT_EQ(expected, fieldNames(message));

		for (int32 i = 1; i < count - 1; i++) {
			std::string name = "f" + std::to_string(i);
			int32 value = -1;
			EXPECT_EQ(i == count / 2 ? B_NAME_NOT_FOUND : B_OK,
			          message.FindInt32(name.c_str(), &value))
			    << name;
			if (i != count / 2) {
				EXPECT_EQ(i, value) << name;
			}
		}
		EXPECT_EQ(100, message.FindInt32("f0"));
		type_code type;
		int32 values = 0;
		// f0 had two values, 0 and -1, before its removal. A count of one shows that neither came
		// back with the name.
		EXPECT_EQ(B_OK, message.GetInfo("f0", &type, &values));
		EXPECT_EQ(1, values);
	}
}

TEST(MessageFieldsTest, GetInfoEnumeratesOneTypeInOrderAmongOthers)
{
	// One round leaves a single int32 field after the removal below, the smallest case; a thousand
	// rounds make 4999 fields.
	for (int32 rounds : {1, 1000}) {
		SCOPED_TRACE(rounds);
		BMessage message;
		for (int32 i = 0; i < rounds; i++) {
			std::string n = std::to_string(i);
			message.AddInt32(("a" + n).c_str(), i);
			message.AddString(("s" + n).c_str(), "x");
			message.AddString(("t" + n).c_str(), "y");
			message.AddInt32(("b" + n).c_str(), i);
			message.AddDouble(("d" + n).c_str(), i);
		}
		ASSERT_EQ(B_OK, message.RemoveName("a0"));

		const char* name;
		type_code type;
		int32 count;
		// Strings lie between the int32 fields, and the first one is gone.
		std::vector<std::string> expected = {"b0"};
		// With two rounds the int32 fields would be b0, a1, b1, since a0 has been removed.
		for (int32 i = 1; i < rounds; i++) {
			expected.push_back("a" + std::to_string(i));
			expected.push_back("b" + std::to_string(i));
		}
		std::vector<std::string> found;
		// The number of names found so far is the next index, which counts only fields of the
		// asked type. The loop ends at the first index without one.
		while (message.GetInfo(B_INT32_TYPE, found.size(), &name, &type, &count) == B_OK) {
			EXPECT_EQ(B_INT32_TYPE, type);
			EXPECT_EQ(1, count);
			found.push_back(name);
		}
		EXPECT_EQ(expected, found);
		// Jumps straight to the last string field, so a lookup must not depend on the indexes
		// before it having been asked for.
		ASSERT_EQ(B_OK, message.GetInfo(B_STRING_TYPE, 2 * rounds - 1, &name, &type));
		EXPECT_EQ("t" + std::to_string(rounds - 1), name);

		// Each round adds two int32 fields, two strings and a double; the removed a0 accounts for
		// the missing one in the int32 count and in the total.
		EXPECT_EQ(2 * rounds - 1, message.CountNames(B_INT32_TYPE));
		EXPECT_EQ(2 * rounds, message.CountNames(B_STRING_TYPE));
		EXPECT_EQ(5 * rounds - 1, message.CountNames(B_ANY_TYPE));
		EXPECT_EQ(0, message.CountNames(B_RECT_TYPE));

		EXPECT_EQ(B_BAD_INDEX, message.GetInfo(B_INT32_TYPE, 2 * rounds - 1, &name, &type));
		EXPECT_EQ(B_BAD_INDEX, message.GetInfo(B_INT32_TYPE, -1, &name, &type));
		// Where no field has the type, the test asks for failure but leaves the error code open.
		// B_OK is zero and the error codes are negative, hence the comparison.
		EXPECT_LT(message.GetInfo(B_RECT_TYPE, 0, &name, &type), B_OK);
		EXPECT_EQ(B_BAD_INDEX, message.GetInfo(B_ANY_TYPE, 5 * rounds - 1, &name, &type));
	}
}

TEST(MessageFieldsTest, FindReportsWhatIsWrong)
{
	BMessage message;
	message.AddInt32("number", 7);
	message.AddInt32("number", 8);
	message.AddString("text", "hello");

	struct Case
	{
		const char* what;
		status_t expected;
		status_t actual;
	};
	int32 number;
	const char* text;
	const void* data;
	ssize_t size;
	// The calls run while the array is being filled, from top to bottom, so they share one message
	// and one set of output variables. A case that changed the message would affect the ones after
	// it.
	const Case cases[] = {
	    {"present", B_OK, message.FindInt32("number", 1, &number)},
	    {"missing name", B_NAME_NOT_FOUND, message.FindInt32("nothing", &number)},
	    {"other type", B_BAD_TYPE, message.FindString("number", &text)},
	    {"index past the end", B_BAD_INDEX, message.FindInt32("number", 2, &number)},
	    {"negative index", B_BAD_INDEX, message.FindInt32("number", -1, &number)},
	    {"any type", B_OK, message.FindData("text", B_ANY_TYPE, &data, &size)},
	    {"NULL name", B_BAD_VALUE, message.FindInt32(NULL, &number)},
	    {"replace missing", B_NAME_NOT_FOUND, message.ReplaceInt32("nothing", 1)},
	    {"replace other type", B_BAD_TYPE, message.ReplaceString("number", "x")},
	    {"replace past the end", B_BAD_INDEX, message.ReplaceInt32("number", 2, 1)},
	    {"remove missing", B_NAME_NOT_FOUND, message.RemoveData("nothing")},
	    {"remove past the end", B_BAD_INDEX, message.RemoveData("number", 2)},
	    {"remove name missing", B_NAME_NOT_FOUND, message.RemoveName("nothing")},
	    {"add other type", B_BAD_TYPE, message.AddString("number", "x")},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.expected, c.actual) << c.what;
	// The value comes from the "present" case, index 1. The failed lookups after it were given the
	// same variable and must have left it alone.
	EXPECT_EQ(8, number);
	// Five letters and the NUL: the size found for a string includes its terminator.
	EXPECT_EQ(6, size);
	EXPECT_STREQ("hello", static_cast<const char*>(data));
	// The failed calls changed nothing.
	EXPECT_EQ(2, message.CountNames(B_ANY_TYPE));
	EXPECT_EQ(7, message.FindInt32("number"));
}

TEST(MessageFieldsTest, ValueLookupsGiveZeroOrDefaultWhenMissing)
{
	BMessage message;
	message.AddString("text", "hello");
	message.AddInt32("number", 42);
	message.AddBool("flag", true);
	message.AddFloat("ratio", 0.5f);
	message.AddInt8("small", -3);
	message.AddInt64("big", INT64_MAX);
	message.AddDouble("precise", 0.125);

	EXPECT_STREQ("hello", message.FindString("text"));
	EXPECT_EQ(42, message.FindInt32("number"));
	EXPECT_TRUE(message.FindBool("flag"));
	EXPECT_EQ(0.5f, message.FindFloat("ratio"));
	EXPECT_EQ(-3, message.FindInt8("small"));
	EXPECT_EQ(INT64_MAX, message.FindInt64("big"));
	EXPECT_EQ(0.125, message.FindDouble("precise"));

	// A wrong type and an index past the end both give NULL here, just as a missing name gives
	// zero or false below. A caller cannot tell these cases apart with this form and needs the one
	// that returns a status.
	EXPECT_EQ(nullptr, message.FindString("number"));
	EXPECT_EQ(nullptr, message.FindString("text", 1));
	EXPECT_EQ(0, message.FindInt32("text"));
	EXPECT_FALSE(message.FindBool("missing"));
	EXPECT_EQ(0.0f, message.FindFloat("missing"));
	EXPECT_EQ(0, message.FindInt16("missing"));
	EXPECT_EQ(0.0, message.FindDouble("text"));

	EXPECT_STREQ("hello", message.GetString("text", "default"));
	EXPECT_STREQ("default", message.GetString("missing", "default"));
	EXPECT_STREQ("default", message.GetString("text", 1, "default"));
	EXPECT_EQ(42, message.GetInt32("number", -1));
	EXPECT_EQ(-1, message.GetInt32("text", -1));
	EXPECT_TRUE(message.GetBool("missing", true));
	EXPECT_TRUE(message.GetBool("flag", false));
	// The field exists as an int32, but lookups do not convert between types, so the default is
	// returned.
	EXPECT_EQ(2.5f, message.GetFloat("number", 2.5f));

	EXPECT_TRUE(message.HasString("text"));
	EXPECT_FALSE(message.HasString("text", 1));
	EXPECT_FALSE(message.HasInt32("text"));
	EXPECT_TRUE(message.HasData("ratio", B_ANY_TYPE));
}

TEST(MessageFieldsTest, ReplaceAndRemoveValues)
{
	BMessage message;
	message.AddString("names", "first");
	message.AddString("names", "second");
	message.AddString("names", "third");
	message.AddInt32("single", 1);

	// Longer and shorter replacements in a variable-size field, many times
	// over, leave the other values intact.
	for (int i = 0; i < 2000; i++) {
		// The length grows by one each round up to 299 and then falls back to 0, so the empty
		// string and a sharp shrink are covered several times in 2000 rounds.
		std::string longer(i % 300, 'x');
		ASSERT_EQ(B_OK, message.ReplaceString("names", 1, longer.c_str()));
		ASSERT_STREQ(longer.c_str(), message.FindString("names", 1));
	}
	ASSERT_EQ(B_OK, message.ReplaceString("names", 1, "2nd"));
	EXPECT_STREQ("first", message.FindString("names", 0));
	EXPECT_STREQ("third", message.FindString("names", 2));

	// Later values move down by one, so the old index 1 is now index 0 and index 2 no longer
	// exists.
	ASSERT_EQ(B_OK, message.RemoveData("names", 0));
	EXPECT_STREQ("2nd", message.FindString("names", 0));
	EXPECT_STREQ("third", message.FindString("names", 1));
	EXPECT_EQ(nullptr, message.FindString("names", 2));

	// Removing the last value removes the field.
	ASSERT_EQ(B_OK, message.RemoveData("single"));
	EXPECT_FALSE(message.HasInt32("single"));
	type_code type;
	EXPECT_EQ(B_NAME_NOT_FOUND, message.GetInfo("single", &type));
	EXPECT_EQ(1, message.CountNames(B_ANY_TYPE));

	ASSERT_EQ(B_OK, message.MakeEmpty());
	EXPECT_TRUE(message.IsEmpty());
	// A message that has been emptied must take fields again, including a name it held before.
	EXPECT_EQ(B_OK, message.AddInt32("single", 2));
	EXPECT_EQ(2, message.FindInt32("single"));
}

TEST(MessageFieldsTest, AddDataFollowsSizeAndTypeRules)
{
	BMessage message;
	const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};

	// The first value sets the size for the whole field. After these four bytes a value of eight
	// is refused, and so is a replacement of two.
	EXPECT_EQ(B_OK, message.AddData("fixed", 'FIXD', bytes, 4));
	EXPECT_EQ(B_OK, message.AddData("fixed", 'FIXD', bytes + 4, 4));
	EXPECT_EQ(B_BAD_VALUE, message.AddData("fixed", 'FIXD', bytes, 8));
	EXPECT_EQ(B_BAD_VALUE, message.ReplaceData("fixed", 'FIXD', 1, bytes, 2));
	// The last argument declares the values variable in size, so four and eight bytes can share
	// one field.
	EXPECT_EQ(B_OK, message.AddData("variable", 'VARD', bytes, 4, false));
	EXPECT_EQ(B_OK, message.AddData("variable", 'VARD', bytes, 8, false));
	EXPECT_EQ(B_BAD_TYPE, message.AddData("fixed", 'OTHR', bytes, 4));

	type_code type;
	bool fixedSize = false;
	ASSERT_EQ(B_OK, message.GetInfo("fixed", &type, &fixedSize));
	EXPECT_EQ((type_code)'FIXD', type);
	EXPECT_TRUE(fixedSize);
	ASSERT_EQ(B_OK, message.GetInfo("variable", &type, &fixedSize));
	EXPECT_FALSE(fixedSize);
	const void* data;
	ssize_t size;
	ASSERT_EQ(B_OK, message.FindData("fixed", 'FIXD', 1, &data, &size));
	EXPECT_EQ(4, size);
	EXPECT_EQ(0, memcmp(bytes + 4, data, 4));

	struct Case
	{
		const char* what;
		status_t actual;
	};
	// Most cases reuse the name "d". A refused call that left the field behind would influence the
	// next one and show up in the count of names below.
	const Case refused[] = {
	    {"NULL name", message.AddInt32(NULL, 1)},
	    {"empty name", message.AddInt32("", 1)},
	    {"NULL string", message.AddString("s", (const char*)NULL)},
	    {"NULL message", message.AddMessage("m", NULL)},
	    {"no bytes", message.AddData("d", 'DATA', bytes, 0)},
	    {"NULL data", message.AddData("d", 'DATA', NULL, 4)},
	    {"wildcard type", message.AddData("d", B_ANY_TYPE, bytes, 4)},
	    {"int32 of two bytes", message.AddData("d", B_INT32_TYPE, bytes, 2)},
	    {"string without NUL", message.AddData("d", B_STRING_TYPE, "abc", 3)},
	    {"message that is not one", message.AddData("d", B_MESSAGE_TYPE, bytes, 8)},
	    // Refused before a byte is read: values are limited to 32-bit sizes.
	    {"more than a value holds", message.AddData("d", 'DATA', bytes, ssize_t(1) << 33)},
	};
	for (const Case& c : refused)
		EXPECT_LT(c.actual, B_OK) << c.what;
	// No refused call left a field behind, so the message still flattens
	// into something that reads back.
	EXPECT_EQ(2, message.CountNames(B_ANY_TYPE));
	// Reading back is the stronger check: a half-added field could escape the count and still
	// spoil the flattened bytes.
	Bytes flat = flatten(message);
	BMessage restored;
	EXPECT_EQ(B_OK, restored.Unflatten(flat.data(), flat.size()));
}

TEST(MessageFieldsTest, RenameKeepsPositionAndValues)
{
	// Three fields stay within the linear search, while a hundred use the hash table, where a
	// rename must also move the entry to the new name.
	for (int32 count : {3, 100}) {
		SCOPED_TRACE(count);
		BMessage message;
		for (int32 i = 0; i < count; i++)
			message.AddInt32(("f" + std::to_string(i)).c_str(), i);

		ASSERT_EQ(B_OK, message.Rename("f1", "renamed"));
		EXPECT_EQ(1, message.FindInt32("renamed"));
		EXPECT_FALSE(message.HasInt32("f1"));
		EXPECT_EQ("renamed", fieldNames(message)[1]);
		// A rename onto a name in use is refused rather than merging or replacing fields. The loop
		// below includes f2, so it also shows that the refused renames left f2 in place.
		EXPECT_EQ(B_NAME_IN_USE, message.Rename("renamed", "f2"));
		EXPECT_EQ(B_NAME_NOT_FOUND, message.Rename("f1", "other"));
		EXPECT_EQ(B_BAD_VALUE, message.Rename("f2", ""));
		for (int32 i = 2; i < count; i++)
			ASSERT_EQ(i, message.FindInt32(("f" + std::to_string(i)).c_str()));
	}
}

// Holds pointers from FindString() and FindData() across many changes to the message. The rule
// being kept is that a value stays at its address when other fields come and go, and also when its
// own field gains values.
TEST(MessageFieldsTest, FoundPointersSurviveChangesToOtherFields)
{
	BMessage message;
	message.AddString("title", "a title");
	message.AddString("doomed", "goes away");
	const char* title;
	ASSERT_EQ(B_OK, message.FindString("title", &title));
	const void* rect;
	message.AddRect("frame", BRect(1, 2, 3, 4));
	// The size is passed as NULL, since a caller who knows the type has no need of it.
	ASSERT_EQ(B_OK, message.FindData("frame", B_RECT_TYPE, &rect, NULL));

	// Enough fields to rebuild the name table several times over, plus
	// more values in the same fields.
	for (int32 i = 0; i < 10000; i++) {
		message.AddString(("other" + std::to_string(i)).c_str(), "filler text of some length");
		// Adds 100 more values to both fields, so storage that moves old values when it grows
		// would be noticed.
		if (i % 100 == 0) {
			message.AddString("title", "another title");
			message.AddRect("frame", BRect(i, i, i, i));
		}
	}
	ASSERT_EQ(B_OK, message.RemoveName("doomed"));
	ASSERT_EQ(B_OK, message.RemoveName("other0"));

	EXPECT_STREQ("a title", title);
	// Compares addresses, not text: a fresh lookup must lead to the very place found at the start.
	EXPECT_EQ(title, message.FindString("title"));
	EXPECT_EQ(BRect(1, 2, 3, 4), *static_cast<const BRect*>(rect));
}

// #pragma mark - copies and comparison

TEST(MessageCopyTest, CopiesAreDeepAndIndependent)
{
	BMessage original = everyType();
	BMessage copy(original);
	EXPECT_EQ(original.what, copy.what);
	EXPECT_TRUE(copy.HasSameData(original, false, true));
	// Both are plain char pointers, so this compares addresses; the copy must have its own
	// storage, although the text is equal.
	EXPECT_NE(original.FindString("string", 1), copy.FindString("string", 1));

	BMessage child;
	ASSERT_EQ(B_OK, copy.FindMessage("message", &child));
	// FindMessage() fills a separate message, so a change to the child reaches the holder only
	// through ReplaceMessage(). That is why the two steps are needed here.
	child.ReplaceString("label", "changed");
	ASSERT_EQ(B_OK, copy.ReplaceMessage("message", &child));
	copy.ReplaceInt32("int32", 1, 5);

	BMessage originalChild;
	ASSERT_EQ(B_OK, original.FindMessage("message", &originalChild));
	EXPECT_STREQ("inner", originalChild.FindString("label"));
	EXPECT_EQ(INT32_MAX, original.FindInt32("int32", 1));

	// Assignment replaces every field and the code.
	BMessage target('OLD ');
	target.AddString("stale", "x");
	target = original;
	EXPECT_EQ(original.what, target.what);
	EXPECT_FALSE(target.HasString("stale"));
	EXPECT_TRUE(target.HasSameData(original, false, true));

	// Assigns the message to itself. An assignment that first cleared its target would lose the
	// fields it is about to copy.
	BMessage& alias = target;
	target = alias;
	EXPECT_TRUE(target.HasSameData(original, false, true));
}

TEST(MessageCopyTest, HasSameDataComparesFieldsAndNestedMessages)
{
	BMessage child('CHLD');
	child.AddInt32("a", 1);
	child.AddInt32("b", 2);
	BMessage reordered('CHLD');
	reordered.AddInt32("b", 2);
	reordered.AddInt32("a", 1);
	BMessage changed('CHLD');
	changed.AddInt32("a", 1);
	changed.AddInt32("b", 3);

	// Builds messages whose fields differ in order but not in content: "child" holds the nested
	// message and any other name holds itself as its string.
	auto make = [](std::initializer_list<const char*> order, const BMessage& nested) {
		BMessage message;
		for (const char* name : order) {
			if (strcmp(name, "child") == 0)
				message.AddMessage(name, &nested);
			else
				message.AddString(name, name);
		}
		return message;
	};
	BMessage base = make({"x", "child", "y"}, child);

	// The second argument says whether field order is ignored, which is the default. With false,
	// the same fields in another order count as different.
	EXPECT_TRUE(base.HasSameData(make({"y", "x", "child"}, child)));
	EXPECT_FALSE(base.HasSameData(make({"y", "x", "child"}, child), false));
	EXPECT_TRUE(base.HasSameData(make({"x", "child", "y"}, child), false));
	// The third argument compares nested messages field by field, and the ignored order then
	// applies inside them as well. A changed value inside is a difference with or without it.
	EXPECT_TRUE(base.HasSameData(make({"x", "child", "y"}, reordered), true, true));
	EXPECT_FALSE(base.HasSameData(make({"x", "child", "y"}, changed), true, true));
	EXPECT_FALSE(base.HasSameData(make({"x", "child", "y"}, changed)));
	EXPECT_FALSE(base.HasSameData(make({"x", "child"}, child)));
	EXPECT_FALSE(base.HasSameData(BMessage()));
}

// #pragma mark - flattening

TEST(MessageFlattenTest, EveryTypeRoundTripsThroughABuffer)
{
	BMessage original = everyType();
	Bytes flat = flatten(original);
	ASSERT_EQ((size_t)original.FlattenedSize(), flat.size());

	BMessage restored;
	ASSERT_EQ(B_OK, restored.Unflatten(flat.data(), flat.size()));
	EXPECT_EQ((uint32)'TEST', restored.what);
	EXPECT_TRUE(restored.HasSameData(original, false, true));
	// Compares the names in order, apart from the values, so a failure shows which field moved or
	// went missing.
	EXPECT_EQ(fieldNames(original), fieldNames(restored));

	uint64 u64 = 0;
	ASSERT_EQ(B_OK, restored.FindUInt64("uint64", &u64));
	EXPECT_EQ(UINT64_MAX, u64);
	EXPECT_EQ(INT32_MIN, restored.FindInt32("int32", 0));
	EXPECT_FALSE(restored.FindBool("bool", 1));
	EXPECT_EQ(-2.25e300, restored.FindDouble("double"));
	BRect rect;
	ASSERT_EQ(B_OK, restored.FindRect("rect", &rect));
	EXPECT_EQ(BRect(0, 1, 10.5f, 20), rect);
	void* pointer = NULL;
	ASSERT_EQ(B_OK, restored.FindPointer("pointer", &pointer));
	EXPECT_EQ(&original, pointer);
	BMessenger messenger;
	// The tokens were added as eight raw bytes. Finding them as a BMessenger ties those bytes to
	// the meaning of the type.
	ASSERT_EQ(B_OK, restored.FindMessenger("messenger", &messenger));
	EXPECT_EQ(3, messenger.LooperToken());
	EXPECT_EQ(7, messenger.HandlerToken());
	EXPECT_STREQ("Grüße", restored.FindString("string", 1));

	BMessage child;
	BMessage grandChild;
	ASSERT_EQ(B_OK, restored.FindMessage("message", &child));
	ASSERT_EQ(B_OK, child.FindMessage("grand", &grandChild));
	EXPECT_EQ((uint32)'GRND', grandChild.what);
	ASSERT_EQ(B_OK, grandChild.FindRect("frame", &rect));
	EXPECT_EQ(BRect(1, 2, 3, 4), rect);

	// A messenger added as such comes back the same.
	BMessage carrier;
	carrier.AddMessenger("target", messenger);
	BMessenger back;
	ASSERT_EQ(B_OK, carrier.FindMessenger("target", &back));
	EXPECT_TRUE(back == messenger);
}

TEST(MessageFlattenTest, WritesTheDocumentedLayout)
{
	// Compact: kinds and names, varint sizes and counts, zigzag integers,
	// strings without their NUL.
	Compact compact(2);
	// The doubled value 0x02040608 needs 26 bits and so a varint of four bytes, which makes this
	// field seven bytes long. The string field takes eight: kind, name length, name, count, length
	// 2, "ab" and length 0.
	compact.int32Field("x", 0x01020304)
	    .field(Compact::kString, "s")
	    .varint(2)
	    .varint(2)
	    .raw("ab", 2)
	    .varint(0);
	Bytes expected = compact.sealed();
	BMessage message('TEST');
	message.AddInt32("x", 0x01020304);
	message.AddString("s", "ab");
	message.AddString("s", "");
	EXPECT_EQ(expected, flatten(message));
	// Magic, version, size, code and field count take 4 + 1 + 1 + 4 + 1 = 11 bytes, and the fields
	// 7 + 8 = 15.
	EXPECT_EQ(26u, expected.size());

	BMessage read;
	ASSERT_EQ(B_OK, read.Unflatten(expected.data(), expected.size()));
	EXPECT_EQ(0x01020304, read.FindInt32("x"));
	EXPECT_STREQ("ab", read.FindString("s"));
	EXPECT_STREQ("", read.FindString("s", 1));

	// The first version is still read.
	Bytes first = header(2)
	                  .int32Field("x", 0x01020304)
	                  .field(B_STRING_TYPE, "s")
	                  .u32(2)
	                  .u32(3)
	                  .raw("ab", 3)
	                  .u32(1)
	                  .raw("", 1)
	                  .sealed();
	// Reads into a message that still holds the fields of the compact one. Unflatten() must
	// replace them, or the same names would clash or gather extra values.
	ASSERT_EQ(B_OK, read.Unflatten(first.data(), first.size()));
	EXPECT_TRUE(read.HasSameData(message, false));

	// A bool written elsewhere may be any nonzero byte.
	Bytes foreignBool = header(1).field(B_BOOL_TYPE, "b", 1).u32(1).u32(1).raw("\x02", 1).sealed();
	ASSERT_EQ(B_OK, read.Unflatten(foreignBool.data(), foreignBool.size()));
	EXPECT_TRUE(read.FindBool("b"));
}

// A file written by the first version of the format, with every type in it,
// reads back whole, from a buffer and from a stream, and flattens again in
// the compact form.
TEST(MessageFlattenTest, ReadsAFileOfTheFirstVersion)
{
	FILE* file = fopen(LUMO_TEST_DATA_DIR "/message-version1.flat", "rb");
	ASSERT_NE(nullptr, file);
	Bytes stored;
	char piece[512];
	// fread() returns 0 at the end of the file, which ends the loop; the last piece may be shorter
	// than the buffer, so `got` bytes are appended and not the whole piece.
	for (size_t got; (got = fread(piece, 1, sizeof(piece), file)) > 0;)
		stored.insert(stored.end(), piece, piece + got);
	fclose(file);
	// The header of the first version is 20 bytes long, and byte 4 is the low byte of its version.
	// Checking both first keeps a wrong file from looking like a parser error.
	ASSERT_GE(stored.size(), 20u);
	ASSERT_EQ(1, stored[4]);

	BMessage expected = everyType();
	// The fixture stores an address that can change from run to run, so the expectation takes the
	// fixed value found in the file.
	expected.ReplacePointer("pointer", (const void*)0x12345678);

	BMessage read;
	ASSERT_EQ(B_OK, read.Unflatten(stored.data(), stored.size()));
	EXPECT_EQ((uint32)'TEST', read.what);
	EXPECT_TRUE(read.HasSameData(expected, false, true));
	BMessage child;
	ASSERT_EQ(B_OK, read.FindMessage("message", &child));
	BMessage grandChild;
	ASSERT_EQ(B_OK, child.FindMessage("grand", &grandChild));
	BRect frame;
	ASSERT_EQ(B_OK, grandChild.FindRect("frame", &frame));
	EXPECT_EQ(BRect(1, 2, 3, 4), frame);

	BMemoryIO stream(stored.data(), stored.size());
	BMessage streamed;
	ASSERT_EQ(B_OK, streamed.Unflatten(&stream));
	EXPECT_TRUE(streamed.HasSameData(expected, false, true));

	Bytes again = flatten(read);
	EXPECT_EQ(2, again[4]);
	EXPECT_LT(again.size(), stored.size());
	BMessage reread;
	ASSERT_EQ(B_OK, reread.Unflatten(again.data(), again.size()));
	EXPECT_TRUE(reread.HasSameData(expected, false, true));
}

TEST(MessageFlattenTest, BufferSizesAreExact)
{
	BMessage message = everyType();
	ssize_t size = message.FlattenedSize();
	// Adds 16 bytes of a known pattern behind the exact size, so a write past the end becomes
	// visible.
	Bytes buffer(size + 16, char(0xee));
	EXPECT_EQ(B_BAD_VALUE, message.Flatten(buffer.data(), size - 1));
	ASSERT_EQ(B_OK, message.Flatten(buffer.data(), size));
	for (ssize_t i = size; i < size + 16; i++)
		ASSERT_EQ(char(0xee), buffer[i]);

	// A larger buffer may follow the message; the header says where it ends.
	BMessage fromLarger;
	EXPECT_EQ(B_OK, fromLarger.Unflatten(buffer.data(), buffer.size()));
	EXPECT_TRUE(fromLarger.HasSameData(message));
	BMessage unsized;
	// Without a size argument the length comes from the header alone, so this form suits only a
	// buffer known to hold a whole message.
	EXPECT_EQ(B_OK, unsized.Unflatten(buffer.data()));
	EXPECT_TRUE(unsized.HasSameData(message));
}

// The flattened size is kept up to date change by change; after every kind
// of change it must still be the exact size, as a message read back from
// the bytes (which counts afresh) and the bytes themselves tell.
TEST(MessageFlattenTest, SizeStaysExactThroughEveryKindOfChange)
{
	BMessage nested('NEST');
	nested.AddString("inner", "text");
	BMessage message('SIZE');
	// The steps run in order on the same message and build on one another, so moving one changes
	// what the later steps meet. They capture by reference, which is why both messages are
	// declared first.
	const std::vector<std::pair<const char*, std::function<void()>>> changes = {
	    {"new fields of each kind", [&] { message = everyType(); }},
	    {"a second value", [&] { message.AddInt32("single", -1), message.AddInt32("single", 1); }},
	    // Counts and integers that need one more varint byte.
	    {"the 128th value",
	     [&] {
		     // 130 values take the count past 127, the largest that fits one varint byte. The
		     // values are single bits from 1 up to the sign bit, so their varints cover the short
		     // and long lengths.
		     for (int32 i = 0; i < 130; i++)
			     message.AddInt64("many", int64(uint64(1) << (i % 64)));
	     }},
	    {"strings at a size boundary",
	     [&] {
		     // Lengths are written without the NUL, so 126 and 127 fit one varint byte and 128
		     // needs two.
		     message.AddString("long", std::string(126, 'x').c_str());
		     message.AddString("long", std::string(127, 'y').c_str());
		     message.AddString("long", std::string(128, 'z').c_str());
	     }},
	    {"messages",
	     [&] { message.AddMessage("nested", &nested), message.AddMessage("nested", &nested); }},
	    {"a value through AddData", [&] { message.AddData("raw", 'RAWD', "ab", 2, false); }},
	    {"a replaced value", [&] { message.ReplaceString("long", 1, "short"); }},
	    {"a removed value", [&] { message.RemoveData("many", 3); }},
	    {"a removed field", [&] { message.RemoveName("single"); }},
	    {"a renamed field", [&] { message.Rename("long", "longer name"); }},
	    {"a copy", [&] { message = BMessage(message); }},
	    {"more fields after a copy", [&] { message.AddBool("after", true); }},
	    {"an unflattened message", [&] { message.Unflatten(flatten(message).data()); }},
	    {"more fields after reading",
	     [&] {
		     for (int32 i = 0; i < 40; i++)
			     message.AddFloat(("f" + std::to_string(i)).c_str(), i);
	     }},
	    {"emptied", [&] { message.MakeEmpty(); }},
	    {"a field after emptying", [&] { message.AddPoint("point", BPoint(1, 2)); }},
	};
	for (const auto& change : changes) {
		SCOPED_TRACE(change.first);
		change.second();
		Bytes flat = flatten(message);
		ASSERT_EQ((size_t)message.FlattenedSize(), flat.size());
		BMessage reread;
		ASSERT_EQ(B_OK, reread.Unflatten(flat.data(), flat.size()));
		EXPECT_EQ(message.FlattenedSize(), reread.FlattenedSize());
		// Equal sizes could hide two errors that cancel out; equal bytes show that reading and
		// writing again changes nothing.
		EXPECT_EQ(flat, flatten(reread));
		EXPECT_TRUE(reread.HasSameData(message, false, true));
	}
}

// Finding and flattening only read a message, so threads may do both on one
// message side by side (the size and lookups keep hints that they share).
TEST(MessageFlattenTest, ThreadsReadOneMessageSideBySide)
{
	BMessage message = everyType();
	for (int32 i = 0; i < 40; i++)
		message.AddInt32(("n" + std::to_string(i)).c_str(), i);
	// A const reference limits the threads to const methods, the ones that promise to leave the
	// message unchanged to its users.
	const BMessage& shared = message;
	Bytes expected = flatten(message);
	// The threads count their mismatches here, and the test checks the sum after joining them.
	std::atomic<int> wrong{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			for (int round = 0; round < 200; round++) {
				if (flatten(shared) != expected)
					wrong++;
				// 7 and 40 share no factor, so a thread reaches all 40 names within 40 rounds.
				// Adding `t` makes the threads look up different names in the same round, which
				// puts shared lookup hints under contention.
				int32 i = (round * 7 + t) % 40;
				if (shared.FindInt32(("n" + std::to_string(i)).c_str()) != i ||
				    strcmp(shared.FindString("string", 1), "Grüße") != 0 ||
				    shared.FindInt32("int32", 1) != INT32_MAX)
					wrong++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(0, wrong.load());
}

TEST(MessageFlattenTest, StreamsCarryMessagesBackToBack)
{
	BMessage first = everyType();
	BMessage second('SCND');
	second.AddString("only", "field");

	BMallocIO stream;
	ssize_t written = 0;
	ASSERT_EQ(B_OK, first.Flatten(&stream, &written));
	EXPECT_EQ(first.FlattenedSize(), written);
	ASSERT_EQ(B_OK, second.Flatten(&stream));
	// Seek() returns the new position, so 0 means success here. Without it, reading would start
	// behind the second message.
	ASSERT_EQ(0, stream.Seek(0, SEEK_SET));

	BMessage read;
	ASSERT_EQ(B_OK, read.Unflatten(&stream));
	EXPECT_TRUE(read.HasSameData(first, false, true));
	// Starts where the first read stopped, so that read must not have taken bytes beyond its own
	// message.
	ASSERT_EQ(B_OK, read.Unflatten(&stream));
	EXPECT_EQ((uint32)'SCND', read.what);
	EXPECT_TRUE(read.HasSameData(second));
	// Nothing is left in the stream. The read fails and must also clear the fields of the second
	// message that `read` still holds.
	EXPECT_LT(read.Unflatten(&stream), B_OK);
	expectEmpty(read);
}

TEST(MessageFlattenTest, FindMessageIntoItsOwnHolder)
{
	BMessage holder('HOLD');
	BMessage child('CHLD');
	child.AddString("label", "inner");
	holder.AddMessage("child", &child);
	holder.AddInt32("other", 1);

	// Source and target are the same object. The child has to be read completely before the
	// holder's fields are dropped, since its bytes belong to one of them.
	ASSERT_EQ(B_OK, holder.FindMessage("child", &holder));
	EXPECT_EQ((uint32)'CHLD', holder.what);
	EXPECT_STREQ("inner", holder.FindString("label"));
	EXPECT_FALSE(holder.HasInt32("other"));
}

TEST(MessageFlattenTest, NestingIsLimitedButDeepEnoughForUse)
{
	BMessage message('LEAF');
	message.AddInt32("depth", 0);
	int32 levels = 0;
	// Wraps the message in a new one until AddMessage() refuses. `levels` counts the wraps that
	// worked, so 64 succeed and the 65th fails; the assertion at the end of the loop stops it if
	// no limit applies.
	for (;; levels++) {
		BMessage outer('NEST');
		if (outer.AddMessage("inner", &message) != B_OK)
			break;
		message = outer;
		ASSERT_LT(levels, 1000);
	}
	EXPECT_EQ(64, levels);

	Bytes flat = flatten(message);
	BMessage restored;
	// Reading must accept what adding accepts, or the deepest message that can be built could not
	// be read back.
	ASSERT_EQ(B_OK, restored.Unflatten(flat.data(), flat.size()));
	for (int32 i = 0; i < levels; i++)
		ASSERT_EQ(B_OK, restored.FindMessage("inner", &restored));
	EXPECT_EQ((uint32)'LEAF', restored.what);
}

// #pragma mark - damaged input

TEST(MessageUnflattenTest, RefusesDamagedInputAndLeavesTheMessageEmpty)
{
	// The sound starting point for several cases: 46 bytes with a single int32 field. Damage is
	// applied to copies, so it can be checked itself at the end.
	Bytes valid = header(1).int32Field("x", 1).sealed();
	Bytes badMagic = valid;
	badMagic[0] = 'X';
	Bytes badVersion = valid;
	// Version 2 selects the compact form, where the next byte begins the size varint. Here that
	// byte is 0, far below the length of a header.
	badVersion[4] = 2;
	const uint32 k2G = 0x80000000u;
	Bytes hugeLength = valid;
	// Cuts the 46 bytes to 40, so the claimed length of 2^31 is compared with a small real one.
	hugeLength.resize(40);
	for (int i = 0; i < 4; i++)
		hugeLength[8 + i] = char(k2G >> (8 * i));

	Bytes inner = header(0).sealed();
	Bytes badInner = inner;
	// Offset 16 is the low byte of the field count, so this message claims a field for which no
	// bytes follow.
	badInner[16] = 1;

	Compact compactX(1);
	compactX.int32Field("x", 1);
	Bytes compactValid = compactX.sealed();
	Bytes compactLongSize = {'L', 'M', 'S', 'G', 2};
	// Ten bytes with the top bit set and a final 0 make eleven, while 64 bits fit into ten. The
	// extra bytes add only zero bits, so the length itself is the error.
	for (int i = 0; i < 10; i++)
		compactLongSize.push_back(char(0x80));
	compactLongSize.push_back(0);
	compactLongSize.resize(40);
	Bytes badCompactInner = Compact(0).sealed();
	// The last byte of an empty compact message is its field count. Setting it to 1 claims a field
	// that is not there.
	badCompactInner.back() = 1;

	struct Case
	{
		const char* name;
		Bytes bytes;
	};
	// The cases aim to break one rule each. A count and a size of 2^31 multiply to 2^62, whose low
	// 32 bits are zero, so a 32-bit product would look harmless. The zigzag form of 2^31 is 2^32,
	// one more than the largest an int32 yields. Nine bytes of 0xff fill 63 bits, so the tenth may
	// add just one and 0x02 is too much. Kind 0x65 is a single int32, 0x25 an int32 field with a
	// count, 0x51 a single message, and 0x60 has index 0, followed by the type written out.
	const Case cases[] = {
	    {"empty", {}},
	    {"bad magic", badMagic},
	    {"bad version", badVersion},
	    {"length 2^31 in 40 bytes", hugeLength},
	    {"length below the header", header(0).u32(0).bytes},
	    {"cut inside the header", Bytes(valid.begin(), valid.begin() + 12)},
	    {"field count 2^31", header(k2G).int32Field("x", 1).sealed()},
	    {"field count past the data", header(3).int32Field("x", 1).sealed()},
	    {"bytes after the last field", header(1).int32Field("x", 1).u32(0).sealed()},
	    {"unknown flags", header(1).field(B_INT32_TYPE, "x", 3).u32(1).u32(4).u32(1).sealed()},
	    {"wildcard type", header(1).field(B_ANY_TYPE, "x", 1).u32(1).u32(4).u32(1).sealed()},
	    {"name length 2^31",
	     header(1).u32(B_INT32_TYPE).u32(1).u32(k2G).raw("x", 2).u32(1).u32(4).u32(1).sealed()},
	    {"empty name",
	     header(1).u32(B_INT32_TYPE).u32(1).u32(1).raw("", 1).u32(1).u32(4).u32(1).sealed()},
	    {"name without NUL",
	     header(1).u32(B_INT32_TYPE).u32(1).u32(2).raw("xy", 2).u32(1).u32(4).u32(1).sealed()},
	    {"NUL inside the name",
	     header(1).u32(B_INT32_TYPE).u32(1).u32(3).raw("x\0", 3).u32(1).u32(4).u32(1).sealed()},
	    {"duplicate names", header(2).int32Field("x", 1).int32Field("x", 2).sealed()},
	    {"no values", lead().field(B_INT32_TYPE, "x", 1).u32(0).u32(4).sealed()},
	    {"value count 2^31 with 4 bytes left", lead().field('DATA', "x").u32(k2G).u32(1).sealed()},
	    {"fixed count times size overflows",
	     header(1).field('DATA', "x", 1).u32(k2G).u32(k2G).u32(0).sealed()},
	    {"fixed size zero", lead().field('DATA', "x", 1).u32(1).u32(0).sealed()},
	    {"value size zero", lead().field('DATA', "x").u32(1).u32(0).sealed()},
	    {"value past the end", header(1).field('DATA', "x").u32(1).u32(100).u32(0).sealed()},
	    {"negative value size", lead().field('DATA', "x").u32(1).u32(0xffffffff).sealed()},
	    {"int32 of two bytes",
	     header(1).field(B_INT32_TYPE, "x", 1).u32(1).u32(2).raw("ab", 2).sealed()},
	    {"string without NUL",
	     header(1).field(B_STRING_TYPE, "s").u32(1).u32(3).raw("abc", 3).sealed()},
	    {"nested message damaged",
	     header(1).field(B_MESSAGE_TYPE, "m").u32(1).u32(badInner.size()).raw(badInner).sealed()},
	    {"nested message with trailing bytes", header(1)
	                                               .field(B_MESSAGE_TYPE, "m")
	                                               .u32(1)
	                                               .u32(inner.size() + 1)
	                                               .raw(inner)
	                                               .raw("", 1)
	                                               .sealed()},
	    {"nesting bomb", nestedBomb(200)},
	    {"compact: cut inside the header", Bytes(compactValid.begin(), compactValid.begin() + 7)},
	    {"compact: size one short", compactX.sealed(-1)},
	    {"compact: size one long", compactX.sealed(1)},
	    {"compact: size varint of eleven bytes", compactLongSize},
	    {"compact: field count past the data", Compact(3).int32Field("x", 1).sealed()},
	    {"compact: bytes after the last field", Compact(1).int32Field("x", 1).u8(0).sealed()},
	    {"compact: kind with its top bit", Compact(1).field(0x80 | 0x65, "x").varint(2).sealed()},
	    {"compact: type index past the table", Compact(1).field(0x7f, "x").varint(2).sealed()},
	    {"compact: table type written out",
	     Compact(1).u8(0x60).u32(B_INT32_TYPE).varint(1).raw("x", 1).varint(2).sealed()},
	    {"compact: wildcard type",
	     Compact(1).u8(0x60).u32(B_ANY_TYPE).varint(1).raw("x", 1).varint(1).raw("a", 1).sealed()},
	    {"compact: empty name", Compact(1).u8(0x65).varint(0).varint(2).varint(2).sealed()},
	    {"compact: NUL inside the name",
	     Compact(1).u8(0x65).varint(2).raw("x", 2).varint(2).sealed()},
	    {"compact: name length 2^31",
	     Compact(1).u8(0x65).varint(k2G).raw("x", 1).varint(2).sealed()},
	    {"compact: duplicate names", Compact(2).int32Field("x", 1).int32Field("x", 2).sealed()},
	    {"compact: no values", Compact(1).field(0x25, "x").varint(0).sealed()},
	    {"compact: value count 2^31", Compact(1).field(0x25, "x").varint(k2G).varint(2).sealed()},
	    {"compact: int32 varint out of range",
	     Compact(1).field(0x65, "x").varint(Compact::zigzag(INT64_C(1) << 31)).sealed()},
	    {"compact: varint past 64 bits",
	     Compact(1).field(0x67, "x").raw("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02", 10).sealed()},
	    {"compact: varint cut off", Compact(1).field(0x65, "x").u8(0x80).sealed()},
	    // The int32 1 as a two-byte varint: it would flatten back in one.
	    {"compact: varint longer than needed",
	     Compact(1).field(0x65, "x").raw("\x82\x00", 2).sealed()},
	    {"compact: value past the end", Compact(1).field(0x52, "x").varint(100).u8(0).sealed()},
	    {"compact: raw value of size zero", Compact(1).field(0x52, "x").varint(0).u8(0).sealed()},
	    {"compact: fixed size zero",
	     Compact(1).u8(0x60).u32('DATA').varint(1).raw("x", 1).varint(0).u8(0).u8(0).sealed()},
	    {"compact: bool of two bytes",
	     Compact(1).u8(0x09).varint(1).raw("b", 1).varint(1).varint(2).raw("ab", 2).sealed()},
	    {"compact: nested message damaged",
	     Compact(1).field(0x51, "m").varint(badCompactInner.size()).raw(badCompactInner).sealed()},
	    {"compact: nested first version damaged",
	     Compact(1).field(0x51, "m").varint(badInner.size()).raw(badInner).sealed()},
	};

	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The message starts with a code and a field, so finding it empty afterwards shows that
		// the failed read cleared it.
		BMessage message('PREV');
		message.AddString("previous", "content");
		sLargestAllocation = 0;
		// Recording covers the one call and nothing else; otherwise the strings and reports of the
		// test itself would count. The maximum is set back to 0 first, since it would otherwise
		// carry over from the case before.
		sTrackAllocations = true;
		status_t status = message.Unflatten(c.bytes.data(), c.bytes.size());
		sTrackAllocations = false;
		EXPECT_LT(status, B_OK);
		expectEmpty(message);
		// Several cases claim 2^31 bytes or values, so a parser that reserved what the input
		// claims would exceed this limit by far.
		EXPECT_LT(sLargestAllocation.load(), 4096u);

		// From a stream the header's claim cannot be checked against a size;
		// it must fail at the end of the data without reserving the claim.
		BMessage fromStream('PREV');
		fromStream.AddString("previous", "content");
		BMemoryIO stream(c.bytes.data(), c.bytes.size());
		sLargestAllocation = 0;
		sTrackAllocations = true;
		status = fromStream.Unflatten(&stream);
		sTrackAllocations = false;
		EXPECT_LT(status, B_OK);
		expectEmpty(fromStream);
		EXPECT_LT(sLargestAllocation.load(), 256u * 1024);
	}

	// Reads the undamaged inputs as a cross-check. If they were refused as well, the refusals
	// above would say nothing about the damage.
	BMessage message;
	EXPECT_EQ(B_OK, message.Unflatten(valid.data(), valid.size()));
	EXPECT_EQ(1, message.FindInt32("x"));
	EXPECT_EQ(B_OK, message.Unflatten(compactValid.data(), compactValid.size()));
	EXPECT_EQ(1, message.FindInt32("x"));
}

TEST(MessageUnflattenTest, RefusesEveryTruncation)
{
	BMessage original = everyType();
	Bytes flat = flatten(original);
	// Stops one byte before the full size, so each length tried, from 0 on, is a real cut and must
	// be refused.
	for (size_t length = 0; length < flat.size(); length++) {
		SCOPED_TRACE(length);
		BMessage message('PREV');
		message.AddInt32("previous", 1);
		ASSERT_LT(message.Unflatten(flat.data(), length), B_OK);
		expectEmpty(message);

		BMemoryIO stream(flat.data(), length);
		// The failed read before this left the message empty, so it gets a field again for the
		// next failure to clear.
		message.AddInt32("previous", 1);
		ASSERT_LT(message.Unflatten(&stream), B_OK);
		expectEmpty(message);

		// A header that agrees with the cut must not fool the parser either.
		if (length >= 12) {
			Bytes cut(flat.begin(), flat.begin() + length);
			for (int i = 0; i < 4; i++)
				cut[8 + i] = char(length >> (8 * i));
			message.AddInt32("previous", 1);
			ASSERT_LT(message.Unflatten(cut.data(), cut.size()), B_OK);
			expectEmpty(message);
		}
	}
}

TEST(MessageUnflattenTest, SurvivesRandomAndMutatedBytes)
{
	// The seed is fixed and the sequence of mt19937 is set by the C++ standard, so a failing round
	// can be repeated. Another seed or an added call to the generator changes all later input.
	std::mt19937 generator(20240611);
	Bytes valid = flatten(everyType());

	for (int round = 0; round < 3000; round++) {
		SCOPED_TRACE(round);
		// Random bytes behind a plausible header.
		Bytes noise = header(generator()).bytes;
		// Sizes run from 20 to 319 bytes. The first 20 remain a header with a random field count,
		// and the loop below fills the rest.
		noise.resize(20 + generator() % 300);
		for (size_t i = 20; i < noise.size(); i++)
			noise[i] = char(generator());
		// Writes the true length into the header, so the noise gets past the size check and
		// reaches the parsing of fields.
		for (int i = 0; i < 4; i++)
			noise[8 + i] = char(noise.size() >> (8 * i));
		BMessage message('PREV');
		ASSERT_LT(message.Unflatten(noise.data(), noise.size()), B_OK);
		expectEmpty(message);

		// A valid message with a few bytes changed either still reads,
		// and then flattens and reads again, or leaves the message empty.
		Bytes mutated = valid;
		// Overwrites one to four bytes. A new byte can equal the old one or fall inside a value,
		// so the result may still be a valid message and both outcomes are accepted below.
		for (int flips = 1 + generator() % 4; flips > 0; flips--)
			mutated[generator() % mutated.size()] = char(generator());
		// The failed read above left the code at 0. Setting it gives the next failure something to
		// clear.
		message.what = 'PREV';
		if (message.Unflatten(mutated.data(), mutated.size()) != B_OK) {
			expectEmpty(message);
			continue;
		}
		// What the parser accepts must also be a message that can be written and read again. This
		// catches damage that was let in but left the fields inconsistent.
		Bytes again = flatten(message);
		BMessage reread;
		ASSERT_EQ(B_OK, reread.Unflatten(again.data(), again.size()));
		EXPECT_TRUE(reread.HasSameData(message, false, true));
	}
}

// #pragma mark - the rest

TEST(MessageMiscTest, BStringOverloads)
{
	BMessage message;
	ASSERT_EQ(B_OK, message.AddString("name", BString("value")));
	BString found;
	ASSERT_EQ(B_OK, message.FindString("name", &found));
	EXPECT_STREQ("value", found.String());
	ASSERT_EQ(B_OK, message.ReplaceString("name", BString("other")));
	ASSERT_EQ(B_OK, message.FindString("name", 0, &found));
	EXPECT_STREQ("other", found.String());
	// A failed lookup returns its error and leaves the string as it was, as the next line
	// confirms.
	EXPECT_EQ(B_NAME_NOT_FOUND, message.FindString("missing", &found));
	EXPECT_STREQ("other", found.String());
}

TEST(MessageMiscTest, PrintToStreamShowsCodesFieldsAndNesting)
{
	BMessage child('CHLD');
	child.AddInt32("x", 5);
	BMessage message('TEST');
	message.AddString("title", "hi \"there\"");
	message.AddInt32("count", 1);
	message.AddInt32("count", 2);
	message.AddMessage("child", &child);

	// Captures standard output around this one call, since the text is printed and not returned.
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string output = testing::internal::GetCapturedStdout();
	// A field with one value prints it on the same line, while several values get a count and an
	// indexed line apiece. Quotes in strings are escaped, type codes appear as their four
	// characters, and a nested message is indented one tab deeper.
	EXPECT_EQ("BMessage('TEST') {\n"
	          "\ttitle (CSTR): \"hi \\\"there\\\"\"\n"
	          "\tcount (LONG, 2 values):\n"
	          "\t\t[0] 1\n"
	          "\t\t[1] 2\n"
	          "\tchild (MSGG): BMessage('CHLD') {\n"
	          "\t\tx (LONG): 5\n"
	          "\t}\n"
	          "}\n",
	          output);
}

TEST(MessageMiscTest, FormatTypeCodeAndSystemCodes)
{
	// Room for the longest form checked here: "0x01020304" has ten characters and a NUL, eleven in
	// all.
	char buffer[12];
	format_type_code(B_STRING_TYPE, buffer);
	EXPECT_STREQ("CSTR", buffer);
	// The bytes 1 to 4 are control characters, so the code is shown as a hexadecimal number and
	// not as text.
	format_type_code(0x01020304, buffer);
	EXPECT_STREQ("0x01020304", buffer);

	EXPECT_TRUE(BMessage(B_QUIT_REQUESTED).IsSystem());
	EXPECT_TRUE(BMessage(B_MOUSE_MOVED).IsSystem());
	// A leading underscore is not enough to make a system code: this one has lower case letters
	// behind it and does not count.
	EXPECT_FALSE(BMessage('_qrq').IsSystem());
	EXPECT_FALSE(BMessage(B_SIMPLE_DATA).IsSystem());
}
