// A high layer using the one below: allowed.
#pragma once

#include "platform/low/Low.h"
#include "support/Elsewhere.h"
