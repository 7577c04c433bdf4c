/*
 * Turns failed assertions and debugger() calls into one line on stderr, then passes the same text
 * to a replaceable hook. The default hook aborts; with one that returns, the caller carries on,
 * and the assert functions return 0.
 */
#include <Debug.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

bool _rtDebugFlag = false;

namespace {

void abortHook(const char*)
{
	std::abort();
}

std::atomic<BPrivate::DebuggerHook> sHook{abortHook};

// One write per report, so reports from different threads do not interleave.
void report(const std::string& text)
{
	std::fprintf(stderr, "%s\n", text.c_str());
	// Flushed before the hook runs, because the default hook ends the process.
	std::fflush(stderr);
	sHook.load()(text.c_str());
}

std::string assertHead(const char* file, int line)
{
	std::string text = "Assert failed: ";
	text += file != NULL ? file : "?";
	text += ':';
	text += std::to_string(line);
	text += ": ";
	return text;
}

} // namespace

// NULL selects the default hook, and the default is in turn reported as NULL, so a caller can hand
// the returned value back later to restore what was there.
BPrivate::DebuggerHook BPrivate::SetDebuggerHook(DebuggerHook hook)
{
	DebuggerHook previous = sHook.exchange(hook != NULL ? hook : abortHook);
	return previous == abortHook ? NULL : previous;
}

int _debuggerAssert(const char* file, int line, const char* message)
{
	report(assertHead(file, line) + (message != NULL ? message : ""));
	return 0;
}

int _debuggerAssertWithMessage(const char* file, int line, const char* expression,
                               const char* message)
{
	std::string text = assertHead(file, line);
	text += message != NULL ? message : "";
	text += " (";
	text += expression != NULL ? expression : "";
	text += ')';
	report(text);
	return 0;
}

int _debugPrintf(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	int written = std::vfprintf(stderr, format, args);
	va_end(args);
	return written;
}

void debugger(const char* message)
{
	report(std::string("Debugger call: ") + (message != NULL ? message : ""));
}
