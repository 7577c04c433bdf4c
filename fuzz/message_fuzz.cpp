// Messages unflattened from a buffer and from a stream. Whatever unflattens
// flattens back to the very bytes it came from, and both ways agree.

#include "FuzzTarget.h"
#include "SeedMessages.h"

#include <DataIO.h>
#include <Message.h>

#include <algorithm>
#include <cstring>

namespace {

std::string Flattened(const BMessage& message)
{
	std::string bytes = FlattenedSeed(message);
	FuzzCheck(!bytes.empty(), "an unflattened message does not flatten");
	return bytes;
}

} // namespace

void FuzzSetUp() {}

void FuzzOne(const uint8_t* data, size_t size)
{
	const char* bytes = reinterpret_cast<const char*>(data);
	BMessage fromBuffer;
	bool buffered = fromBuffer.Unflatten(bytes, ssize_t(size)) == B_OK;
	if (!buffered)
		FuzzCheck(fromBuffer.IsEmpty() && fromBuffer.what == 0, "a failed unflatten left data");

	BMemoryIO stream(data, size);
	BMessage fromStream;
	bool streamed = fromStream.Unflatten(&stream) == B_OK;
	FuzzCheck(buffered == streamed, "buffer and stream disagree");
	if (!buffered)
		return;

	// Flattening always writes the current version; a message of the older
	// one (or holding one) is read as well and comes back in the new form,
	// from which it must then round-trip exactly.
	std::string again = Flattened(fromBuffer);
	bool same = again.size() <= size && memcmp(again.data(), data, again.size()) == 0;
	if (!same) {
		static const char kOlderVersion[] = {'L', 'M', 'S', 'G', 1, 0, 0, 0};
		FuzzCheck(std::search(bytes, bytes + size, kOlderVersion,
		                      kOlderVersion + sizeof(kOlderVersion)) != bytes + size,
		          "the message does not flatten back to the bytes it came from");
		BMessage reread;
		FuzzCheck(reread.Unflatten(again.data(), ssize_t(again.size())) == B_OK,
		          "a flattened message does not unflatten");
		FuzzCheck(Flattened(reread) == again, "the new form does not round-trip");
	}
	FuzzCheck(Flattened(fromStream) == again, "the streamed message differs");
	// The stream stops where the message ends: at the size the header gives.
	if (same) {
		FuzzCheck(stream.Position() == off_t(again.size()), "the stream read past the message");
	} else if (size >= 12 && data[4] == 1) {
		uint32 total = uint32(data[8]) | uint32(data[9]) << 8 | uint32(data[10]) << 16 |
		               uint32(data[11]) << 24;
		FuzzCheck(stream.Position() == off_t(total), "the stream read past the message");
	}
}

std::vector<std::string> FuzzSeeds()
{
	std::vector<std::string> seeds;
	for (const BMessage& message : SampleMessages())
		seeds.push_back(FlattenedSeed(message));
	return seeds;
}
