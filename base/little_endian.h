#pragma once
// The little-endian readers and writers are the host's, shared by every layer.
#include "host/little_endian.h"
