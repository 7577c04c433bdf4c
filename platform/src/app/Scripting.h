#pragma once

// Internal to the platform: what the handlers' scripting code shares.

#include <Message.h>
#include <PropertyInfo.h>

namespace BPrivate {

// Answers a scripting message with B_MESSAGE_NOT_UNDERSTOOD carrying
// "error" and, when given, "message" (text).
void ReplyScriptingError(BMessage* message, status_t error, const char* text);
// Adds a property table (NULL-name terminated) to a B_GET_SUPPORTED_SUITES
// answer's "messages" field.
status_t AddPropertyTable(BMessage* data, property_info* table);
// Answers a scripting message with B_REPLY, "error" B_OK and, when given,
// the reply's fields (such as "result") added by the caller.
void ReplyScriptingResult(BMessage* message, BMessage* reply);

} // namespace BPrivate
