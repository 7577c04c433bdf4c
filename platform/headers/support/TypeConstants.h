/*
 * Defines 32-bit codes that tag a value with its type, each written as four characters packed into
 * one integer. GCC and Clang put the first character in the highest byte, so 'LONG' becomes
 * 0x4c4f4e47. The language leaves that order to the compiler, which matters wherever a code is
 * stored or sent as a number.
 */
#pragma once

// Type codes of message fields and archived data. Typed constants, so that
// they mix with type_code values without enum conversions.

#include <cstdint>

constexpr uint32_t B_AFFINE_TRANSFORM_TYPE = 'AMTX';
constexpr uint32_t B_ALIGNMENT_TYPE = 'ALGN';
constexpr uint32_t B_ANY_TYPE = 'ANYT';
constexpr uint32_t B_ATOM_TYPE = 'ATOM';
constexpr uint32_t B_ATOMREF_TYPE = 'ATMR';
constexpr uint32_t B_BOOL_TYPE = 'BOOL';
constexpr uint32_t B_CHAR_TYPE = 'CHAR';
constexpr uint32_t B_COLOR_8_BIT_TYPE = 'CLRB';
constexpr uint32_t B_DOUBLE_TYPE = 'DBLE';
constexpr uint32_t B_FLOAT_TYPE = 'FLOT';
constexpr uint32_t B_GRAYSCALE_8_BIT_TYPE = 'GRYB';
// The letters do not always spell the constant's name: the 16, 32 and 64-bit integers use 'SHRT',
// 'LONG' and 'LLNG'. Compare against the constants, not against letters guessed from a name.
constexpr uint32_t B_INT16_TYPE = 'SHRT';
constexpr uint32_t B_INT32_TYPE = 'LONG';
constexpr uint32_t B_INT64_TYPE = 'LLNG';
constexpr uint32_t B_INT8_TYPE = 'BYTE';
constexpr uint32_t B_LARGE_ICON_TYPE = 'ICON';
constexpr uint32_t B_MEDIA_PARAMETER_GROUP_TYPE = 'BMCG';
constexpr uint32_t B_MEDIA_PARAMETER_TYPE = 'BMCT';
constexpr uint32_t B_MEDIA_PARAMETER_WEB_TYPE = 'BMCW';
constexpr uint32_t B_MESSAGE_TYPE = 'MSGG';
constexpr uint32_t B_MESSAGE_ARRAY_TYPE = 'MSGA';
constexpr uint32_t B_MESSENGER_TYPE = 'MSNG';
constexpr uint32_t B_MIME_TYPE = 'MIME';
constexpr uint32_t B_MINI_ICON_TYPE = 'MICN';
constexpr uint32_t B_MONOCHROME_1_BIT_TYPE = 'MNOB';
constexpr uint32_t B_OBJECT_TYPE = 'OPTR';
constexpr uint32_t B_OFF_T_TYPE = 'OFFT';
constexpr uint32_t B_PATTERN_TYPE = 'PATN';
constexpr uint32_t B_POINTER_TYPE = 'PNTR';
constexpr uint32_t B_POINT_TYPE = 'BPNT';
constexpr uint32_t B_PROPERTY_INFO_TYPE = 'SCTD';
constexpr uint32_t B_RAW_TYPE = 'RAWT';
constexpr uint32_t B_RECT_TYPE = 'RECT';
constexpr uint32_t B_REF_TYPE = 'RREF';
constexpr uint32_t B_RGB_32_BIT_TYPE = 'RGBB';
constexpr uint32_t B_RGB_COLOR_TYPE = 'RGBC';
constexpr uint32_t B_SIZE_TYPE = 'SIZE';
constexpr uint32_t B_SIZE_T_TYPE = 'SIZT';
constexpr uint32_t B_SSIZE_T_TYPE = 'SSZT';
constexpr uint32_t B_STRING_TYPE = 'CSTR';
constexpr uint32_t B_STRING_LIST_TYPE = 'STRL';
constexpr uint32_t B_TIME_TYPE = 'TIME';
constexpr uint32_t B_UINT16_TYPE = 'USHT';
constexpr uint32_t B_UINT32_TYPE = 'ULNG';
constexpr uint32_t B_UINT64_TYPE = 'ULLG';
constexpr uint32_t B_UINT8_TYPE = 'UBYT';
constexpr uint32_t B_VECTOR_ICON_TYPE = 'VICN';
constexpr uint32_t B_XATTR_TYPE = 'XATR';
constexpr uint32_t B_NETWORK_ADDRESS_TYPE = 'NWAD';
// Distinct from B_MIME_TYPE, whose code is 'MIME'; a test for one does not match the other.
constexpr uint32_t B_MIME_STRING_TYPE = 'MIMS';
constexpr uint32_t B_ASCII_TYPE = 'TEXT';
