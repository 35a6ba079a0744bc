# The drawing of zest-bode (tools/bode), run by gnuplot as
#
#   gnuplot -c bode.gp PRINTFILE PICTURE SCALE
#
# with the command line already checked by tools/bode: PICTURE ends in .svg
# or .png, SCALE is log, lin or auto. PRINTFILE is the table that ANALYZE
# writes with the print display and the external dump on (disp prn, ext).
# Gain in dB above, phase in degrees below, both on one frequency axis.
#
# The printfile's own dB and phase columns are rounded to two digits, so the
# gain in dB is worked out from the V/V column (8 digits) and the phase from
# the delay column (4 digits; delay = phase / (360 x frequency)). A row of
# zero gain has no dB, no phase and no delay, and leaves a gap.

# A name is only ever a file: "<cmd", "|cmd", "-" and "" mean other things to
# gnuplot, so a relative name is given as "./name".
path(name) = (name[1:1] eq "/") ? name : "./".name
input = path(ARG1)
output = path(ARG2)
scale = ARG3

# The title names the printfile without its folder.
name = ARG1
while (strstrt(name, "/") > 0) {
    name = name[strstrt(name, "/") + 1:]
}

# The rows: the heading line is skipped; frequency, V/V and delay are
# columns 1, 2 and 5.
set datafile separator whitespace
heading = ""
stats input every ::0::0 using (heading = strcol(1), 0) nooutput
if (heading ne "FREQUENCY") {
    print "zest-bode: ".ARG1." is not a printfile: it does not begin with the heading of the print table"
    exit status 1
}
# The rows with a frequency, and those with a gain above zero (and so a
# phase), counted before they are read: gnuplot would stop on a pass that
# meets no point. The first pass counts every line, the heading too.
stats input using (0) nooutput
rows = STATS_records - 1
if (rows > 0) {
    stats input every ::1 using (valid(1) ? 1 : 0) nooutput
    rows = STATS_sum
    stats input every ::1 using (valid(1) && valid(2) && valid(5) && $2 > 0 ? 1 : 0) nooutput
    gains = STATS_sum
}
if (rows < 1) {
    print "zest-bode: no rows in ".ARG1
    exit status 1
}
if (gains < 1) {
    print "zest-bode: no row of ".ARG1." has a gain above zero"
    exit status 1
}
stats input every ::1 using 1 nooutput
fmin = STATS_min
fmax = STATS_max
# A linear sweep has its mean frequency in the middle of its range; a
# logarithmic one far below it.
if (scale eq "auto") {
    mid = (fmin + fmax) / 2
    scale = (STATS_records < 3 || abs(STATS_mean - mid) <= 1e-6 * fmax) ? "lin" : "log"
}

db(v) = v > 0 ? 20 * log10(v) : NaN
# The phase unwrapped: each point is taken 360 degrees up or down, whichever
# puts it nearest the point before, so that a phase passing -180 or +180
# goes on past it instead of jumping to the other end. `last` is the point
# before (NaN before the first); a row without a phase leaves it as it was.
round(x) = floor(x + 0.5)
last = NaN
unwrapped(delay, f) = (p = delay * 360 * f, \
                       last = (last != last) ? p : p + 360 * round((last - p) / 360.0), last)
phase_column = '(valid(5) ? unwrapped($5, $1) : NaN)'

# The vertical ranges: the traces with a margin of a tenth of their span
# above and below, out to the next tic; a span of at least 0.1 dB and 1
# degree, so that a flat trace gets a range. A tic step gives 3 to 10 tics.
gain_step(span) = (s = 10.0**floor(log10(span / 3.0)), span / s > 15 ? 5 * s : span / s > 6 ? 2 * s : s)
phase_step(span) = span > 1350 ? 360 : span > 540 ? 180 : span > 270 ? 90 : span > 135 ? 45 : \
                   span > 45 ? 15 : 5
array lo[2]
array hi[2]
array step[2]
array least[2] = [0.1, 1.0]
stats input every ::1 using (db($2)) nooutput
lo[1] = STATS_min
hi[1] = STATS_max
# The unwrapped phase is put whole turns up or down so that its mean lies
# between -180 and +180.
last = NaN
stats input every ::1 using @phase_column nooutput
turns = round(STATS_mean / 360.0)
lo[2] = STATS_min - 360 * turns
hi[2] = STATS_max - 360 * turns
do for [i = 1:2] {
    span = hi[i] - lo[i]
    span = span > least[i] ? span : least[i]
    step[i] = (i == 1) ? gain_step(1.2 * span) : phase_step(1.2 * span)
    lo[i] = step[i] * floor((lo[i] - span / 10.0) / step[i])
    hi[i] = step[i] * ceil((hi[i] + span / 10.0) / step[i])
}

# The picture, 800 by 600 points: the title on top, the two panels below it
# with the same left and right edges, the frequency labels under the lower
# one.
if (output[strlen(output) - 3:] eq ".svg" || output[strlen(output) - 3:] eq ".SVG") {
    set terminal svg size 800,600 font "sans,12" noenhanced background "white"
} else {
    set terminal pngcairo size 800,600 font "sans,10" noenhanced background "white"
}
left = 0.11
right = 0.96
# The width of the plot area in points, and that of a label of the
# frequency axis ("200k": four characters of about 0.6 of the font's 12
# points) with a gap of two more.
width = 800 * (right - left)
label_width = 6 * 0.6 * 12

# The sweep's range, a hair wider so that a tic on its first or last
# frequency is drawn; one row is drawn on a range around its frequency.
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

# A trace is a line through the rows; a single row is a dot.
trace = (rows > 1) ? "lines" : "points pt 7 ps 1"

set output output
set grid xtics mxtics ytics lt 1 lc rgb "#c8c8c8" dt 1, lt 1 lc rgb "#e4e4e4" dt 1
set key off
set multiplot title "Bode plot of ".name
set lmargin at screen left
set rmargin at screen right

set tmargin at screen 0.90
set bmargin at screen 0.53
set format x ""
set ylabel "gain (dB)"
set yrange [lo[1]:hi[1]]
set ytics step[1]
plot input every ::1 using 1:(db($2)) with @trace lw 2 lc rgb "#1f5fbf" title "gain"

set tmargin at screen 0.47
set bmargin at screen 0.10
# Frequencies with an SI prefix: 500, 1k, 2k; 10.0M on a linear axis.
set format x (scale eq "log" ? "%.0s%c" : "%.1s%c")
set xlabel "frequency (Hz)"
set ylabel "phase (degrees)"
set yrange [lo[2]:hi[2]]
set ytics step[2]
last = NaN
plot input every ::1 using 1:(@phase_column - 360 * turns) with @trace lw 2 lc rgb "#bf3f1f" title "phase"

unset multiplot
unset output
