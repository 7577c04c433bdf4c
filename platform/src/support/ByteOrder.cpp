#include <ByteOrder.h>

#include <ctime>

namespace {

const size_t kNoByteOrder = 1;
const size_t kUnknown = 0;

// The size of the unit that swapping reverses: the element itself for plain
// numbers, the member for structures of same-sized numbers (a rect is four
// floats). kNoByteOrder for byte data, kUnknown for what cannot be swapped
// blindly (flattened objects with their own layout).
size_t swapUnit(type_code type)
{
	switch (type) {
	case B_INT16_TYPE:
	case B_UINT16_TYPE:
		return 2;

	case B_INT32_TYPE:
	case B_UINT32_TYPE:
	case B_FLOAT_TYPE:
	case B_POINT_TYPE:
	case B_RECT_TYPE:
	case B_SIZE_TYPE:
	case B_ALIGNMENT_TYPE:
		return 4;

	case B_INT64_TYPE:
	case B_UINT64_TYPE:
	case B_DOUBLE_TYPE:
	case B_OFF_T_TYPE:
	case B_AFFINE_TRANSFORM_TYPE:
		return 8;

	case B_TIME_TYPE:
		return sizeof(time_t);
	case B_SIZE_T_TYPE:
	case B_SSIZE_T_TYPE:
		return sizeof(size_t);
	case B_POINTER_TYPE:
		return sizeof(void*);

	case B_STRING_TYPE:
	case B_STRING_LIST_TYPE:
	case B_MIME_STRING_TYPE:
	case B_MIME_TYPE:
	case B_ASCII_TYPE:
	case B_CHAR_TYPE:
	case B_INT8_TYPE:
	case B_UINT8_TYPE:
	case B_BOOL_TYPE:
	case B_RAW_TYPE:
	case B_RGB_COLOR_TYPE:
	case B_RGB_32_BIT_TYPE:
	case B_COLOR_8_BIT_TYPE:
	case B_GRAYSCALE_8_BIT_TYPE:
	case B_MONOCHROME_1_BIT_TYPE:
	case B_LARGE_ICON_TYPE:
	case B_MINI_ICON_TYPE:
	case B_VECTOR_ICON_TYPE:
	case B_PATTERN_TYPE:
		return kNoByteOrder;

	default:
		return kUnknown;
	}
}

template <typename T, T (*Swap)(T)> void swapAll(void* data, size_t length)
{
	unsigned char* bytes = static_cast<unsigned char*>(data);
	for (size_t offset = 0; offset < length; offset += sizeof(T)) {
		// memcpy: the data need not be aligned for T.
		T value;
		std::memcpy(&value, bytes + offset, sizeof(T));
		value = Swap(value);
		std::memcpy(bytes + offset, &value, sizeof(T));
	}
}

bool needsSwap(swap_action action, bool* valid)
{
	*valid = true;
	switch (action) {
	case B_SWAP_HOST_TO_LENDIAN:
	case B_SWAP_LENDIAN_TO_HOST:
		return B_HOST_IS_BENDIAN;
	case B_SWAP_HOST_TO_BENDIAN:
	case B_SWAP_BENDIAN_TO_HOST:
		return B_HOST_IS_LENDIAN;
	case B_SWAP_ALWAYS:
		return true;
	}
	*valid = false;
	return false;
}

} // namespace

status_t swap_data(type_code type, void* data, size_t length, swap_action action)
{
	bool valid;
	bool swap = needsSwap(action, &valid);
	if (!valid)
		return B_BAD_VALUE;
	size_t unit = swapUnit(type);
	if (unit == kUnknown)
		return B_BAD_VALUE;
	if (unit == kNoByteOrder || length == 0)
		return B_OK;
	if (data == NULL || length % unit != 0)
		return B_BAD_VALUE;
	if (!swap)
		return B_OK;

	switch (unit) {
	case 2:
		swapAll<uint16, __swap_int16>(data, length);
		break;
	case 4:
		swapAll<uint32, __swap_int32>(data, length);
		break;
	case 8:
		swapAll<uint64, __swap_int64>(data, length);
		break;
	default:
		return B_BAD_VALUE;
	}
	return B_OK;
}

bool is_type_swapped(type_code type)
{
	return swapUnit(type) > kNoByteOrder;
}
