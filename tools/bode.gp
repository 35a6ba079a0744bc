# The drawing of zest-bode (tools/bode), run by gnuplot as
#
#   gnuplot -c bode.gp PICTURE SCALE TITLE LIST
#
# with the command line already checked by tools/bode (each printfile begins
# with the print table's heading): PICTURE ends in .svg
# or .png, SCALE is log, lin or auto, TITLE is the picture's title, and LIST
# holds each printfile's name and its label in the key, each ended by a line
# end. A printfile is the table that ANALYZE writes with the print display
# and the external dump on (disp prn, ext). Gain in dB above, phase in
# degrees below, both on one frequency axis; each printfile a trace of its
# own colour in both panels.
#
# The printfile's own dB and phase columns are rounded to two digits, so the
# gain in dB is worked out from the V/V column (8 digits) and the phase from
# the delay column (4 digits; delay = phase / (360 x frequency)). A row of
# zero gain has no dB, no phase and no delay, and leaves a gap.

# A name is only ever a file: "<cmd", "|cmd", "-" and "" mean other things to
# gnuplot, so a relative name is given as "./name".
path(name) = (name[1:1] eq "/") ? name : "./".name
output = path(ARG1)
scale = ARG2
title = ARG3

# The printfiles and their labels, from LIST.
count = 0
rest = ARG4
while (strstrt(rest, "\n") > 0) {
    count = count + 1
    rest = rest[strstrt(rest, "\n") + 1:]
}
traces = count / 2
array file[traces]
array label[traces]
rest = ARG4
do for [i = 1:traces] {
    cut = strstrt(rest, "\n")
    file[i] = rest[1:cut - 1]
    rest = rest[cut + 1:]
    cut = strstrt(rest, "\n")
    label[i] = rest[1:cut - 1]
    rest = rest[cut + 1:]
}
# A name without its folder.
base(name) = (strstrt(name, "/") > 0) ? base(name[strstrt(name, "/") + 1:]) : name

# Each printfile checked and its rows counted: frequency, V/V and delay are
# columns 1, 2 and 5; the heading line is skipped. The rows with a
# frequency, and those with a gain above zero (and so a phase), are counted
# before they are read: gnuplot would stop on a pass that meets no point. The
# first pass counts every line, the heading too.
set datafile separator whitespace
array rows[traces]
total = 0
linear = 1
fmin = NaN
fmax = NaN
do for [i = 1:traces] {
    input = path(file[i])
    stats input using (0) nooutput
    rows[i] = STATS_records - 1
    gains = 0
    if (rows[i] > 0) {
        stats input every ::1 using (valid(1) ? 1 : 0) nooutput
        rows[i] = STATS_sum
        stats input every ::1 using (valid(1) && valid(2) && valid(5) && column(2) > 0 ? 1 : 0) nooutput
        gains = STATS_sum
    }
    if (rows[i] < 1) {
        print "zest-bode: no rows in ".file[i]
        exit status 1
    }
    if (gains < 1) {
        print "zest-bode: no row of ".file[i]." has a gain above zero"
        exit status 1
    }
    stats input every ::1 using 1 nooutput
    fmin = (fmin == fmin && fmin < STATS_min) ? fmin : STATS_min
    fmax = (fmax == fmax && fmax > STATS_max) ? fmax : STATS_max
    # A linear sweep has its mean frequency in the middle of its range; a
    # logarithmic one far below it. The axis is linear when every sweep is.
    mid = (STATS_min + STATS_max) / 2
    if (!(STATS_records < 3 || abs(STATS_mean - mid) <= 1e-6 * STATS_max)) {
        linear = 0
    }
    total = total + rows[i]
}
if (scale eq "auto") {
    scale = linear ? "lin" : "log"
}

# The rows of every printfile, one after another: trace i holds rows
# first[i] to first[i] + rows[i] - 1.
array first[traces]
array F[total]
array V[total]
array D[total]
k = 0
do for [i = 1:traces] {
    first[i] = k + 1
    # column(n), not $n: gnuplot skips a row that lacks a column named $n,
    # and a row of zero gain has only two.
    stats path(file[i]) every ::1 using (valid(1) ? (k = k + 1, F[k] = column(1), \
        V[k] = valid(2) ? column(2) : NaN, D[k] = valid(5) ? column(5) : NaN, 0) : 0) nooutput
}

# A null that the circuit floors (a stub or line at its quarter-wave
# frequency, whose sine or cosine the line model holds at 1e-6) has a gain
# far below the rows on each side of it, and a phase that is only the
# floor's: below a ten-thousandth of each neighbour within its trace.
floored(k, a, b) = b > a && V[k] > 0 && (k == a || V[k] < 1e-4 * V[k - 1]) && \
                   (k == b || V[k] < 1e-4 * V[k + 1])

# The traces as two tables of frequency and value, one block per printfile:
# the gain in dB and the phase unwrapped from the block's first row. Each
# point is taken 360 degrees up or down, whichever puts it nearest the point
# before, so that a phase passing -180 or +180 goes on past it instead of
# jumping to the other end; the first point stays where the table has it. A
# row without a phase leaves the point before as it was, and so does a
# floored null, which is drawn but does not lead the points after it. The
# vertical ranges follow from the same points.
round(x) = floor(x + 0.5)
least(a, x) = (x != x) ? a : (a != a || x < a) ? x : a
most(a, x) = (x != x) ? a : (a != a || x > a) ? x : a
array lo[2] = [NaN, NaN]
array hi[2] = [NaN, NaN]
set print $gain
do for [i = 1:traces] {
    do for [k = first[i]:first[i] + rows[i] - 1] {
        g = V[k] > 0 ? 20 * log10(V[k]) : NaN
        lo[1] = least(lo[1], g)
        hi[1] = most(hi[1], g)
        print sprintf("%.17g %.17g", F[k], g)
    }
    print ""
    print ""
}
set print $phase
do for [i = 1:traces] {
    last = NaN
    a = first[i]
    b = first[i] + rows[i] - 1
    do for [k = a:b] {
        p = D[k] * 360 * F[k]
        if (p == p && last == last) {
            p = p + 360 * round((last - p) / 360.0)
        }
        if (p == p && !floored(k, a, b)) {
            last = p
        }
        lo[2] = least(lo[2], p)
        hi[2] = most(hi[2], p)
        print sprintf("%.17g %.17g", F[k], p)
    }
    print ""
    print ""
}
unset print

# The vertical ranges: the traces with a margin of a tenth of their span
# above and below, out to the next tic; a span of at least 0.1 dB and 1
# degree, so that a flat trace gets a range. A tic step gives 3 to 10 tics.
gain_step(span) = (s = 10.0**floor(log10(span / 3.0)), span / s > 15 ? 5 * s : span / s > 6 ? 2 * s : s)
phase_step(span) = span > 1350 ? 360 : span > 540 ? 180 : span > 270 ? 90 : span > 135 ? 45 : \
                   span > 45 ? 15 : 5
array step[2]
array smallest[2] = [0.1, 1.0]
do for [i = 1:2] {
    span = hi[i] - lo[i]
    span = span > smallest[i] ? span : smallest[i]
    step[i] = (i == 1) ? gain_step(1.2 * span) : phase_step(1.2 * span)
    lo[i] = step[i] * floor((lo[i] - span / 10.0) / step[i])
    hi[i] = step[i] * ceil((hi[i] + span / 10.0) / step[i])
}

# The picture, 800 by 600 points: the title on top, the key of the traces
# under it when there is more than one trace or a label other than its
# printfile's name, the two panels below with the same left and right edges,
# the frequency labels under the lower one.
if (output[strlen(output) - 3:] eq ".svg" || output[strlen(output) - 3:] eq ".SVG") {
    set terminal svg size 800,600 font "sans,12" noenhanced background "white"
} else {
    set terminal pngcairo size 800,600 font "sans,10" noenhanced background "white"
}
keyed = traces > 1
do for [i = 1:traces] {
    if (label[i] ne base(file[i])) {
        keyed = 1
    }
}
left = 0.11
right = 0.96
top = keyed ? 0.86 : 0.90
# The width of the plot area in points, and that of a label of the
# frequency axis ("200k": four characters of about 0.6 of the font's 12
# points) with a gap of two more.
width = 800 * (right - left)
label_width = 6 * 0.6 * 12

# The range of the sweeps, a hair wider so that a tic on the first or last
# frequency is drawn; a single frequency is drawn on a range around it.
if (fmin < fmax) {
    set xrange [fmin * (1 - 1e-9):fmax * (1 + 1e-9)]
} else {
    set xrange [fmin * 0.9:fmax * 1.1]
}
if (scale eq "log") {
    set logscale x 10
    # A labelled tic at every power of ten on the axis; at 2 and 5 too
    # where the decade is wide enough for them (2 lies 0.301 of a decade
    # from 1, 5 as far from 10); unlabelled tics at 2 to 9.
    decades = log10(fmax / fmin)
    decade_width = width / (decades > 0.1 ? decades : 0.1)
    twos = (0.301 * decade_width >= label_width)
    set xtics ()
    do for [e = floor(log10(fmin)):ceil(log10(fmax))] {
        set xtics add (10.0**e)
        do for [m = 2:9] {
            if (twos && (m == 2 || m == 5)) {
                set xtics add (m * 10.0**e)
            } else {
                set xtics add ("" m * 10.0**e 1)
            }
        }
    }
} else {
    unset logscale x
}

# A trace is a line through its rows; a printfile of a single row is a dot.
shortest = rows[1]
do for [i = 2:traces] {
    shortest = rows[i] < shortest ? rows[i] : shortest
}
style = (shortest > 1) ? "lines" : "linespoints pt 7 ps 1"
# Colours that stay apart on a white ground and for most colour-blind eyes,
# taken in turn.
array colour[8] = ["#1f5fbf", "#d55e00", "#009e73", "#cc79a7", "#e69f00", "#56b4e9", \
                   "#000000", "#8c564b"]
colour_of(i) = colour[(i - 1) % 8 + 1]

set output output
set grid xtics mxtics ytics lt 1 lc rgb "#c8c8c8" dt 1, lt 1 lc rgb "#e4e4e4" dt 1
if (keyed) {
    set key at screen 0.5 + (left + right - 1) / 2, 0.925 center center horizontal noautotitle \
        samplen 2 spacing 1
} else {
    set key off
}
set multiplot title title
set lmargin at screen left
set rmargin at screen right

set tmargin at screen top
set bmargin at screen 0.53
set format x ""
set ylabel "gain (dB)"
set yrange [lo[1]:hi[1]]
set ytics step[1]
plot for [i = 1:traces] $gain index (i - 1) using 1:2 with @style lw 2 lc rgb colour_of(i) \
    title label[i]

set key off
set tmargin at screen 0.47
set bmargin at screen 0.10
# Frequencies with an SI prefix: 500, 1k, 2k; 10.0M on a linear axis.
set format x (scale eq "log" ? "%.0s%c" : "%.1s%c")
set xlabel "frequency (Hz)"
set ylabel "phase (degrees)"
set yrange [lo[2]:hi[2]]
set ytics step[2]
plot for [i = 1:traces] $phase index (i - 1) using 1:2 with @style lw 2 lc rgb colour_of(i) \
    notitle

unset multiplot
unset output
