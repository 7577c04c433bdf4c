#pragma once

// Trees of the kind the tree model keeps: a node's archive is its cells
// plus one "entry" message per child.

#include <Message.h>

BMessage SampleTreeArchive();
