// IFF hunk files: searched, read, and changed in place the way the IffFile
// calls allow, whatever the file holds.

#include "FuzzTarget.h"

#include <IffFile.h>

#include <ByteOrder.h>

#include <cstring>
#include <vector>

namespace {

std::string gPath;

uint32 BigEndianAt(const uint8_t* data, size_t offset)
{
	uint32 value;
	memcpy(&value, data + offset, sizeof(value));
	return B_BENDIAN_TO_HOST_INT32(value);
}

std::string Hunk(uint32 name, const std::string& data)
{
	std::string bytes;
	for (uint32 value : {name, uint32(data.size())}) {
		uint32 big = B_HOST_TO_BENDIAN_INT32(value);
		bytes.append(reinterpret_cast<const char*>(&big), 4);
	}
	bytes += data;
	bytes.append((4 - data.size() % 4) % 4, '\0');
	return bytes;
}

} // namespace

void FuzzSetUp()
{
	gPath = FuzzScratchPath("hunks.iff");
}

void FuzzOne(const uint8_t* data, size_t size)
{
	FuzzWriteFile(gPath, data, size);
	// The form type the file claims, so that most inputs get past Open.
	int32 formType = size >= 12 ? int32(BigEndianAt(data, 8)) : 'LUMf';
	// Names to look for: the first hunk's and a few fixed ones.
	std::vector<IffHunkName> names = {'LUMf', 'NONE', 0};
	if (size >= 16)
		names.push_back(IffHunkName(BigEndianAt(data, 12)));

	IffFile file(formType);
	if (!file.Open(gPath.c_str()))
		return;
	std::vector<char> buffer;
	for (IffHunkName name : names) {
		int32 hunkSize = file.HunkSize(name);
		if (hunkSize < 0)
			continue;
		FuzzCheck(size_t(hunkSize) <= size, "a hunk larger than its file");
		buffer.assign(size_t(hunkSize) + 1, 0);
		FuzzCheck(file.LoadHunk(name, buffer.data()), "a hunk with a size does not load");
		char fixed[16];
		file.LoadHunk(name, fixed, sizeof(fixed));
	}

	// Changing it: in place, then at the end.
	if (file.Overwrite(gPath.c_str()) && names.size() > 3) {
		int32 hunkSize = file.HunkSize(names[3]);
		if (hunkSize >= 0) {
			std::vector<char> zeros(size_t(hunkSize), 0);
			FuzzCheck(file.OverwriteHunk(names[3], zeros.data()), "an existing hunk is refused");
		}
	}
	if (file.Append(gPath.c_str()))
		file.AddHunk('ADDD', data, int32(size < 64 ? size : 64));
}

std::vector<std::string> FuzzSeeds()
{
	const std::string header = std::string("FORM") + std::string(4, '\0') + "LUMf";
	const std::string frame(16, '\x01');
	return {
	    header,
	    header + Hunk('WIN1', frame),
	    header + Hunk('WIN1', frame) + Hunk('WIN2', frame) + Hunk('WIN3', "odd"),
	    header + Hunk('WIN1', frame) + Hunk('WIN2', frame).substr(0, 13),
	    std::string("FORM") + std::string(4, '\0') + "ILBM" + Hunk('BMHD', std::string(20, 'b')) +
	        Hunk('BODY', std::string(37, 'x')),
	};
}
