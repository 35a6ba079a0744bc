#include "circuit/lines.h"

#include "circuit/entry.h"
#include "circuit/store.h"
#include "platform/console.h"

namespace zest {

namespace {
void enter_line_record(Zest& z, LineType type, std::string_view heading, std::string_view prompt) {
    write_entry_prompt(z, heading, {prompt});
    const int node_count = type == line_trans ? 4 : 2;
    EntryNumbers e;
    if (!read_entry(z, node_count, 2, e)) return;
    Circuit& c = z.circuit;
    if (c.nextline > line_capacity) {
        write_refusal(z.io, "line table full, entry ignored");
        return;
    }
    // The record is written only once the entry is whole, so a refused or
    // unfinished entry leaves the table as it was.
    LineRecord& r = c.linetab[static_cast<std::size_t>(c.nextline)];
    r.type = type;
    r.sig_in = e.nodes[0];
    r.shld_in = e.nodes[1];
    if (type == line_trans) {
        // A stub leaves the output nodes as the slot held them.
        r.sig_out = e.nodes[2];
        r.shld_out = e.nodes[3];
    }
    Real z0 = e.values[0];
    r.qw_freq = e.values[1];
    if (r.qw_freq < 1e-6) r.qw_freq = 1e-6;
    if (z0 < 1e-6) z0 = 1e-6;
    r.admittance = 1 / z0;

    raise_highnode(z.settings, r.sig_in, r.shld_in);
    if (type == line_trans) raise_highnode(z.settings, r.sig_out, r.shld_out);
    ++c.nextline;
    if (c.nextline <= line_capacity) c.linetab[static_cast<std::size_t>(c.nextline)].type = line_empty;
    keep_entry(z, e, {z0, r.qw_freq});
}
} // namespace

void enter_line(Zest& z) {
    enter_line_record(z, line_trans, "TRANS. LINE ",
                      "enter nodes for: sig_in,shld_in,sig_out,shld_out,Z0,1/4 wave freq.");
}

void enter_shorted_stub(Zest& z) {
    enter_line_record(z, line_short, "SHORTED STUB ",
                      "enter nodes for: sig_in,shld_in,Z0,1/4 wave freq.");
}

void enter_open_stub(Zest& z) {
    enter_line_record(z, line_open, "OPEN STUB ",
                      "enter nodes for: sig_in,shld_in,Z0,1/4 wave freq");
}

} // namespace zest
