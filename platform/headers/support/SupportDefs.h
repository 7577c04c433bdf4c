/*
 * Gives the fixed-width integers their short names, adds volatile forms and scalar aliases such as
 * the signed 32-bit status_t, and defines small helper macros.
 */
#pragma once

// Basic types of the Be API.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include <Errors.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef volatile int8 vint8;
typedef volatile uint8 vuint8;
typedef volatile int16 vint16;
typedef volatile uint16 vuint16;
typedef volatile int32 vint32;
typedef volatile uint32 vuint32;
typedef volatile int64 vint64;
typedef volatile uint64 vuint64;

typedef unsigned char uchar;
typedef unsigned short unichar;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef int64 nanotime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

typedef int64 off_t_be;

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

#ifndef B_EMPTY_STRING
#define B_EMPTY_STRING ""
#endif

// The chosen argument is evaluated twice: min_c(i++, 5) with i at 1 yields 2 and leaves i at 3.
#define min_c(a, b) ((a) > (b) ? (b) : (a))
#define max_c(a, b) ((a) > (b) ? (a) : (b))

#ifndef _PACKED
#define _PACKED __attribute__((packed))
#endif

// Needs a real array; a pointer would divide the pointer's own size instead.
#define B_COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))
