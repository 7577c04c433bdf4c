#pragma once

// Debugging aids. ASSERT and DEBUGGER are active unless NDEBUG is defined;
// PRINT, TRACE and SERIAL_PRINT print only in builds with DEBUG defined and
// while the runtime flag (_rtDebugFlag) is on.
//
// Failed assertions and debugger() calls write a report to stderr, then pass
// it to the debugger hook. The default hook aborts; tests install their own.

#include <OS.h>
#include <SupportDefs.h>

// Off unless an application turns it on.
extern bool _rtDebugFlag;

#define SET_DEBUG_ENABLED(FLAG) (_rtDebugFlag = (FLAG))
#define IS_DEBUG_ENABLED() (_rtDebugFlag)

// The report reads "Assert failed: <file>:<line>: <message>".
int _debuggerAssert(const char* file, int line, const char* message);
// As above, with a text of the caller's besides the failed expression:
// "Assert failed: <file>:<line>: <message> (<expression>)".
int _debuggerAssertWithMessage(const char* file, int line, const char* expression,
                               const char* message);
// printf to stderr; returns the number of characters written.
int _debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace BPrivate {

typedef void (*DebuggerHook)(const char* report);

// Installs `hook` for every thread of the process and returns the previous
// one. NULL restores the default, which aborts.
DebuggerHook SetDebuggerHook(DebuggerHook hook);

} // namespace BPrivate

#ifndef NDEBUG
#define ASSERT(E) (void)((E) ? 0 : _debuggerAssert(__FILE__, __LINE__, #E))
#define ASSERT_WITH_MESSAGE(E, MSG)                                                                \
	(void)((E) ? 0 : _debuggerAssertWithMessage(__FILE__, __LINE__, #E, (MSG)))
#define DEBUGGER(MSG) debugger(MSG)
#else
// Not evaluated, but still compiled, so that variables used only in
// assertions do not become unused.
#define ASSERT(E) (void)sizeof(!(E))
#define ASSERT_WITH_MESSAGE(E, MSG) (void)sizeof(!(E))
#define DEBUGGER(MSG) (void)0
#endif

#if defined(DEBUG) && DEBUG
#define PRINT(ARGS) (void)(_rtDebugFlag && _debugPrintf ARGS)
#define SERIAL_PRINT(ARGS) PRINT(ARGS)
#define TRACE()                                                                                    \
	(void)(_rtDebugFlag && _debugPrintf("%s:%d: %s\n", __FILE__, __LINE__, __PRETTY_FUNCTION__))
#else
#define PRINT(ARGS) (void)0
#define SERIAL_PRINT(ARGS) (void)0
#define TRACE() (void)0
#endif

#define STATIC_ASSERT(E) static_assert((E), #E)
