#pragma once

// Every header of the kernel kit.
#include <OS.h>
