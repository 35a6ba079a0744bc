// A count of every allocation the process makes through operator new. Linking
// count_allocations.cpp replaces the global operator new and delete.
#pragma once

namespace zest::bench {

long allocation_count();

} // namespace zest::bench
