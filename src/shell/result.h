#pragma once
// The layer's results: a value or an error text (Result), success or an
// error text (Status).
#include "util/result.h"
