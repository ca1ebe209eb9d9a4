#pragma once

#include "pagecatalogue.h"

// The short edition is built from these same sources with PAGEBOOK_SHORT_EDITION defined:
// it has no video window and no knowledge check, and its user-guide item shows the entry
// screen again. Everything else is the same book.
namespace edition {
#ifdef PAGEBOOK_SHORT_EDITION
inline constexpr catalogue::Edition Current = catalogue::Edition::Short;
#else
inline constexpr catalogue::Edition Current = catalogue::Edition::Full;
#endif
} // namespace edition
