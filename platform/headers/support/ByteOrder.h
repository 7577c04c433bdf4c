#pragma once

// Byte-order conversion of single values and of typed data.

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <cstring>

typedef enum
{
	B_SWAP_HOST_TO_LENDIAN,
	B_SWAP_HOST_TO_BENDIAN,
	B_SWAP_LENDIAN_TO_HOST,
	B_SWAP_BENDIAN_TO_HOST,
	B_SWAP_ALWAYS,
} swap_action;

// Swaps every element of `data` (`length` bytes of values of `type`) when
// `action` calls for it on this host. Types without a byte order (strings,
// chars, 8-bit values, bools, raw data, colours) are left alone and give
// B_OK. B_BAD_VALUE for a type it does not know how to swap, for a length
// that is not a whole number of elements, and for an unknown action; the
// data is then unchanged.
status_t swap_data(type_code type, void* data, size_t length, swap_action action);

// True if swap_data() swaps values of `type` (false for types without a
// byte order and for types it does not know).
bool is_type_swapped(type_code type);

inline uint16 __swap_int16(uint16 value)
{
	return __builtin_bswap16(value);
}
inline uint32 __swap_int32(uint32 value)
{
	return __builtin_bswap32(value);
}
inline uint64 __swap_int64(uint64 value)
{
	return __builtin_bswap64(value);
}
inline float __swap_float(float value)
{
	uint32 bits;
	std::memcpy(&bits, &value, sizeof(bits));
	bits = __builtin_bswap32(bits);
	std::memcpy(&value, &bits, sizeof(bits));
	return value;
}
inline double __swap_double(double value)
{
	uint64 bits;
	std::memcpy(&bits, &value, sizeof(bits));
	bits = __builtin_bswap64(bits);
	std::memcpy(&value, &bits, sizeof(bits));
	return value;
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define B_HOST_IS_LENDIAN 1
#define B_HOST_IS_BENDIAN 0

#define B_HOST_TO_LENDIAN_INT16(x) ((uint16)(x))
#define B_HOST_TO_LENDIAN_INT32(x) ((uint32)(x))
#define B_HOST_TO_LENDIAN_INT64(x) ((uint64)(x))
#define B_HOST_TO_LENDIAN_FLOAT(x) ((float)(x))
#define B_HOST_TO_LENDIAN_DOUBLE(x) ((double)(x))
#define B_LENDIAN_TO_HOST_INT16(x) ((uint16)(x))
#define B_LENDIAN_TO_HOST_INT32(x) ((uint32)(x))
#define B_LENDIAN_TO_HOST_INT64(x) ((uint64)(x))
#define B_LENDIAN_TO_HOST_FLOAT(x) ((float)(x))
#define B_LENDIAN_TO_HOST_DOUBLE(x) ((double)(x))

#define B_HOST_TO_BENDIAN_INT16(x) __swap_int16(x)
#define B_HOST_TO_BENDIAN_INT32(x) __swap_int32(x)
#define B_HOST_TO_BENDIAN_INT64(x) __swap_int64(x)
#define B_HOST_TO_BENDIAN_FLOAT(x) __swap_float(x)
#define B_HOST_TO_BENDIAN_DOUBLE(x) __swap_double(x)
#define B_BENDIAN_TO_HOST_INT16(x) __swap_int16(x)
#define B_BENDIAN_TO_HOST_INT32(x) __swap_int32(x)
#define B_BENDIAN_TO_HOST_INT64(x) __swap_int64(x)
#define B_BENDIAN_TO_HOST_FLOAT(x) __swap_float(x)
#define B_BENDIAN_TO_HOST_DOUBLE(x) __swap_double(x)
#else
#define B_HOST_IS_LENDIAN 0
#define B_HOST_IS_BENDIAN 1

#define B_HOST_TO_LENDIAN_INT16(x) __swap_int16(x)
#define B_HOST_TO_LENDIAN_INT32(x) __swap_int32(x)
#define B_HOST_TO_LENDIAN_INT64(x) __swap_int64(x)
#define B_HOST_TO_LENDIAN_FLOAT(x) __swap_float(x)
#define B_HOST_TO_LENDIAN_DOUBLE(x) __swap_double(x)
#define B_LENDIAN_TO_HOST_INT16(x) __swap_int16(x)
#define B_LENDIAN_TO_HOST_INT32(x) __swap_int32(x)
#define B_LENDIAN_TO_HOST_INT64(x) __swap_int64(x)
#define B_LENDIAN_TO_HOST_FLOAT(x) __swap_float(x)
#define B_LENDIAN_TO_HOST_DOUBLE(x) __swap_double(x)

#define B_HOST_TO_BENDIAN_INT16(x) ((uint16)(x))
#define B_HOST_TO_BENDIAN_INT32(x) ((uint32)(x))
#define B_HOST_TO_BENDIAN_INT64(x) ((uint64)(x))
#define B_HOST_TO_BENDIAN_FLOAT(x) ((float)(x))
#define B_HOST_TO_BENDIAN_DOUBLE(x) ((double)(x))
#define B_BENDIAN_TO_HOST_INT16(x) ((uint16)(x))
#define B_BENDIAN_TO_HOST_INT32(x) ((uint32)(x))
#define B_BENDIAN_TO_HOST_INT64(x) ((uint64)(x))
#define B_BENDIAN_TO_HOST_FLOAT(x) ((float)(x))
#define B_BENDIAN_TO_HOST_DOUBLE(x) ((double)(x))
#endif
