#pragma once

#include <Handler.h>
#include <SupportDefs.h>

class BLooper;
class BMessage;
class BMessageFilter;

enum filter_result
{
	B_SKIP_MESSAGE,
	B_DISPATCH_MESSAGE,
};

enum message_delivery
{
	B_ANY_DELIVERY,
	B_DROPPED_DELIVERY,
	B_PROGRAMMED_DELIVERY,
};

enum message_source
{
	B_ANY_SOURCE,
	B_REMOTE_SOURCE,
	B_LOCAL_SOURCE,
};

typedef filter_result (*filter_hook)(BMessage* message, BHandler** target, BMessageFilter* filter);

// Looks at a message before it is dispatched. A filter applies to messages
// that match its command (or any command), its delivery and its source; it
// may skip the message or retarget it to another handler of the same looper.
// A filter belongs to at most one handler or looper, which deletes it.
class BMessageFilter
{
public:
	// A filter for messages with this command (any delivery and source), calling func.
	BMessageFilter(uint32 what, filter_hook func = NULL);
	// A filter for every command, by delivery (dropped or programmed) and source (local or remote).
	BMessageFilter(message_delivery delivery, message_source source, filter_hook func = NULL);
	// A filter for one command, by delivery and source.
	BMessageFilter(message_delivery delivery, message_source source, uint32 what,
	               filter_hook func = NULL);
	// A filter with other's settings, attached to nothing.
	BMessageFilter(const BMessageFilter& other);
	// A filter with other's settings, attached to nothing.
	BMessageFilter(const BMessageFilter* other);
	virtual ~BMessageFilter();

	// Takes other's settings.
	BMessageFilter& operator=(const BMessageFilter& other);

	// The default calls the hook, or dispatches when there is none.
	virtual filter_result Filter(BMessage* message, BHandler** target);

	// Which deliveries the filter looks at.
	message_delivery MessageDelivery() const { return fDelivery; }
	// Which sources the filter looks at.
	message_source MessageSource() const { return fSource; }
	// The command the filter looks at.
	uint32 Command() const { return fWhat; }
	// True when the filter looks at every command.
	bool FiltersAnyCommand() const { return fFiltersAny; }
	// The looper of the handler the filter is attached to, or NULL.
	BLooper* Looper() const;

private:
	friend class BHandler;
	friend class BLooper;

	// Whether `message` meets the filter's command, delivery and source.
	bool _Matches(const BMessage* message) const;
	filter_result _Apply(BMessage* message, BHandler** target);

	uint32 fWhat;
	bool fFiltersAny;
	message_delivery fDelivery;
	message_source fSource;
	filter_hook fHook;
	// The handler or looper whose filter list holds this filter.
	BHandler* fOwner;
};
