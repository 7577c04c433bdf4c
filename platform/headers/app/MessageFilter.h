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
	BMessageFilter(uint32 what, filter_hook func = NULL);
	BMessageFilter(message_delivery delivery, message_source source, filter_hook func = NULL);
	BMessageFilter(message_delivery delivery, message_source source, uint32 what,
	               filter_hook func = NULL);
	BMessageFilter(const BMessageFilter& other);
	BMessageFilter(const BMessageFilter* other);
	virtual ~BMessageFilter();

	BMessageFilter& operator=(const BMessageFilter& other);

	// The default calls the hook, or dispatches when there is none.
	virtual filter_result Filter(BMessage* message, BHandler** target);

	message_delivery MessageDelivery() const { return fDelivery; }
	message_source MessageSource() const { return fSource; }
	uint32 Command() const { return fWhat; }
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
