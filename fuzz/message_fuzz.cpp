// Messages unflattened from a buffer and from a stream. Whatever unflattens
// flattens back to the very bytes it came from, and both ways agree.

#include "FuzzTarget.h"
#include "SeedMessages.h"

#include <DataIO.h>
#include <Message.h>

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

	std::string again = Flattened(fromBuffer);
	FuzzCheck(again.size() <= size && memcmp(again.data(), data, again.size()) == 0,
	          "the message does not flatten back to the bytes it came from");
	FuzzCheck(Flattened(fromStream) == again, "the streamed message differs");
	FuzzCheck(stream.Position() == off_t(again.size()), "the stream read past the message");
}

std::vector<std::string> FuzzSeeds()
{
	std::vector<std::string> seeds;
	for (const BMessage& message : SampleMessages())
		seeds.push_back(FlattenedSeed(message));
	return seeds;
}
