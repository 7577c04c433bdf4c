#pragma once

// Messages of the kinds the library reads from files and archives, built by
// its own writers, and their flattened bytes: the common ground of several
// targets' seeds.

#include <Message.h>

#include <string>
#include <vector>

std::string FlattenedSeed(const BMessage& message);
// Fields of every type and shape: scalars, arrays, nested messages.
std::vector<BMessage> SampleMessages();
// A locale table: English text to translation.
BMessage SampleLocaleTable();
