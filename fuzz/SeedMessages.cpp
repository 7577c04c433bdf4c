/*
 * Builds messages with scalar, repeated and nested fields, and turns a message into the byte
 * string that seeds are made of. SampleMessages closes its list with the table from
 * SampleLocaleTable, so a caller that flattens the samples gets that shape as well. Nothing is
 * kept between calls.
 */
#include "SeedMessages.h"

#include <Rect.h>
#include <TypeConstants.h>

std::string FlattenedSeed(const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	std::string bytes(size > 0 ? size_t(size) : 0, '\0');
	// Failure of either step gives an empty string, which callers can test for.
	if (size <= 0 || message.Flatten(&bytes[0], size) != B_OK)
		return std::string();
	return bytes;
}

std::vector<BMessage> SampleMessages()
{
	std::vector<BMessage> messages;
	messages.emplace_back();
	messages.emplace_back('empt');

	BMessage scalars('scal');
	scalars.AddInt8("int8", -8);
	scalars.AddInt16("int16", -16);
	scalars.AddInt32("int32", -32);
	scalars.AddInt64("int64", -64);
	scalars.AddBool("bool", true);
	scalars.AddFloat("float", 1.5f);
	scalars.AddDouble("double", 2.25);
	scalars.AddString("string", "text");
	scalars.AddPoint("point", BPoint(3, 4));
	scalars.AddRect("rect", BRect(1, 2, 30, 40));
	scalars.AddData("raw", B_RAW_TYPE, "\x01\x02\x03", 3);
	scalars.AddData("rgb", B_RGB_COLOR_TYPE, "\x10\x20\x30\xff", 4);
	messages.push_back(scalars);

	BMessage arrays('arry');
	for (int32 i = 0; i < 5; i++) {
		arrays.AddInt32("numbers", i * 1000);
		// Item i is i + 1 equal letters, from "a" to "eeeee", so the lengths differ.
		arrays.AddString("words", std::string(size_t(i + 1), char('a' + i)).c_str());
		arrays.AddRect("frames", BRect(i, i, 10 * i, 20 * i));
		// The lengths run 1, 2, 3, 4, 1; the false declares the items as not of one fixed size.
		arrays.AddData("blobs", B_RAW_TYPE, "blob", 1 + i % 4, false);
	}
	messages.push_back(arrays);

	BMessage nested('nest');
	BMessage inner('innr');
	inner.AddString("inner", "value");
	BMessage deeper('deep');
	deeper.AddInt32("level", 3);
	// AddMessage stores a copy, so deeper must be in inner before inner goes into nested.
	inner.AddMessage("deeper", &deeper);
	nested.AddMessage("inner", &inner);
	nested.AddMessage("inner", &deeper);
	messages.push_back(nested);

	messages.push_back(SampleLocaleTable());
	return messages;
}

BMessage SampleLocaleTable()
{
	BMessage table;
	const char* pairs[][2] = {{"OK", "D'accord"},
	                          {"Cancel", "Annuler"},
	                          {"File", "Fichier"},
	                          {"Quit", "Quitter"},
	                          {"problem loading locale", "problème de chargement"}};
	for (const auto& pair : pairs)
		table.AddString(pair[0], pair[1]);
	return table;
}
