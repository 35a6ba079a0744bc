// A line table record built field by field, in the order of the listing.
#pragma once

#include <cstdint>

#include "circuit/store.h"

namespace zest::testing {

inline LineRecord line_record(std::uint8_t type, NodeNumber sig_in, NodeNumber shld_in,
                              NodeNumber sig_out, NodeNumber shld_out, Real admittance,
                              Real qw_freq) {
    LineRecord r;
    r.type = type;
    r.sig_in = sig_in;
    r.shld_in = shld_in;
    r.sig_out = sig_out;
    r.shld_out = shld_out;
    r.admittance = admittance;
    r.qw_freq = qw_freq;
    return r;
}

} // namespace zest::testing
