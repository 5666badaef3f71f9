#!/usr/bin/env bash
# Start-up of the desktop program as a whole process, from the moment it is started to its
# first painted frame, and its peak resident memory; beside the same figures for a minimal Qt
# program that opens a 400x400 window painting the same light green, as the least that a Qt
# window costs here, and for that window with a menu bar like the program's. All run on a
# bare virtual X display (no window manager), in turn, N times each after a warm-up run.
#
#   bench/startup_to_first_paint.sh [path/to/tressaline] [runs]
#
# A small watcher, built from the source below into a temporary directory, connects to the
# display, notes the time, starts the program, and follows the display's map notifications
# until the first window is mapped, then reads that window's rectangle of the screen as fast
# as it can until the first light-green (128,255,128) pixel appears: the empty maze's
# rectangle, or the baselines' view. Half a second after the first paint it reads the
# process's peak resident set size (VmHWM in /proc/<pid>/status) and ends it.
#
# Needs: xvfb (xvfb-run, xauth), libx11-dev, g++, pkg-config and Qt 6 Widgets development
# files. Prints one line per run, then the median and spread of each figure and the ratios.
set -euo pipefail

prog=$(realpath "${1:-build/tressaline}")
runs=${2:-15}

if [ -z "${TRESSALINE_IN_XVFB:-}" ]; then
    for tool in xvfb-run g++ pkg-config; do
        command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
    done
    [ -x "$prog" ] || { echo "not a program: $prog" >&2; exit 2; }
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
        env TRESSALINE_IN_XVFB=1 "$0" "$prog" "$runs"
fi

work=$(mktemp -d /tmp/tressaline-startup.XXXXXX)
trap 'rm -rf "$work"' EXIT

# ---- the watcher ---------------------------------------------------------------------------
cat >"$work/firstpaint.c" <<'EOF'
/* firstpaint SETTLE_MS PROGRAM [ARGS...]
 * Starts PROGRAM, waits for the first light-green pixel on the root window and prints
 *   map_ms=<first window mapped> paint_ms=<first green pixel> hwm_kb=<VmHWM> rss_kb=<VmRSS>
 *   polls=<pixel reads> poll_ms=<mean time of one read of the mapped window's rectangle>
 * with times from just before the program was started. Exits 1 when the program ends or
 * paints nothing within 20 seconds. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static long status_kb(pid_t pid, const char* key) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    long kb = -1;
    if (f == NULL) return -1;
    while (fgets(line, sizeof line, f) != NULL) {
        if (strncmp(line, key, strlen(key)) == 0) {
            kb = strtol(line + strlen(key), NULL, 10);
            break;
        }
    }
    fclose(f);
    return kb;
}

/* Whether the image holds a (128,255,128) pixel. */
static int has_green(XImage* img) {
    if (img->bits_per_pixel != 32 || img->red_mask != 0xff0000 || img->green_mask != 0xff00 ||
        img->blue_mask != 0xff) {
        fprintf(stderr, "firstpaint: unexpected pixel format\n");
        exit(2);
    }
    for (int y = 0; y < img->height; ++y) {
        const unsigned* row = (const unsigned*)(img->data + (long)y * img->bytes_per_line);
        for (int x = 0; x < img->width; ++x) {
            if ((row[x] & 0xffffff) == 0x80ff80) return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: firstpaint SETTLE_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const int settle_ms = atoi(argv[1]);
    Display* dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "firstpaint: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    XWindowAttributes ra;
    XGetWindowAttributes(dpy, root, &ra);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XImage* img = XGetImage(dpy, root, 0, 0, ra.width, ra.height, AllPlanes, ZPixmap);
    if (img == NULL || has_green(img)) {
        fprintf(stderr, "firstpaint: the screen is not clear of light green before the start\n");
        return 2;
    }
    XDestroyImage(img);
    XSync(dpy, False);

    pid_t pid;
    const double t0 = now_ms();
    if (posix_spawn(&pid, argv[2], NULL, NULL, argv + 2, environ) != 0) {
        perror("firstpaint: posix_spawn");
        return 2;
    }
    double t_map = -1, t_paint = -1, t_polls = 0;
    long polls = 0;
    int status;
    Window mapped = 0;
    /* Until the first window is mapped there is nothing to see: wait for the notification. */
    while (mapped == 0) {
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && mapped == 0 && !ev.xmap.override_redirect) {
                t_map = now_ms() - t0;
                mapped = ev.xmap.window;
            }
        }
        if (mapped != 0) break;
        struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&pfd, 1, 1);
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "firstpaint: the program ended before it mapped a window\n");
            return 1;
        }
        if (now_ms() - t0 > 20000) {
            fprintf(stderr, "firstpaint: no window mapped within 20 s\n");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return 1;
        }
    }
    /* Then read that window's rectangle of the screen as fast as it goes. */
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy, mapped, &wa)) {
        fprintf(stderr, "firstpaint: the mapped window went away\n");
        return 1;
    }
    while (t_paint < 0) {
        const double t_poll = now_ms();
        img = XGetImage(dpy, root, wa.x, wa.y, wa.width, wa.height, AllPlanes, ZPixmap);
        ++polls;
        t_polls += now_ms() - t_poll;
        if (img != NULL) {
            if (has_green(img)) t_paint = now_ms() - t0;
            XDestroyImage(img);
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "firstpaint: the program ended before it painted\n");
            return 1;
        }
        if (now_ms() - t0 > 20000) {
            fprintf(stderr, "firstpaint: nothing painted within 20 s\n");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return 1;
        }
    }
    usleep(settle_ms * 1000);
    const long hwm = status_kb(pid, "VmHWM:");
    const long rss = status_kb(pid, "VmRSS:");
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    /* The window must be gone before the next run looks for green. */
    for (int i = 0; i < 200; ++i) {
        img = XGetImage(dpy, root, 0, 0, ra.width, ra.height, AllPlanes, ZPixmap);
        const int green = img != NULL && has_green(img);
        if (img != NULL) XDestroyImage(img);
        if (!green) break;
        usleep(10000);
    }
    printf("map_ms=%.1f paint_ms=%.1f hwm_kb=%ld rss_kb=%ld polls=%ld poll_ms=%.2f\n", t_map,
           t_paint, hwm, rss, polls, t_polls / polls);
    XCloseDisplay(dpy);
    return 0;
}
EOF

# ---- the baselines --------------------------------------------------------------------------
# The least a Qt window costs here: a 400x400 window that paints itself light green.
cat >"$work/baseline_window.cpp" <<'EOF'
// A 400x400 window that paints itself light green, and nothing else.
#include <QApplication>
#include <QPainter>
#include <QWidget>

class GreenWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 255, 128));
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    GreenWindow window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.resize(400, 400);
    window.show();
    return application.exec();
}
EOF

# The same with what such a program has besides: a main window with a menu bar of four menus
# of seven items each (and so the fonts and style of menu texts) above the green view.
cat >"$work/baseline_menu.cpp" <<'EOF'
// A 400x400 main window with a menu bar over a view that paints itself light green.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

class GreenView : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 255, 128));
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    for (int m = 1; m <= 4; ++m) {
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Menu %1").arg(m));
        for (int i = 1; i <= 7; ++i) {
            menu->addAction(QStringLiteral("Item &%1\tCtrl+%1").arg(i));
        }
    }
    window.setCentralWidget(new GreenView);
    window.setWindowTitle(QStringLiteral("Baseline with menus"));
    window.resize(400, 400);
    window.show();
    return application.exec();
}
EOF

gcc -O2 -o "$work/firstpaint" "$work/firstpaint.c" -lX11
for b in baseline_window baseline_menu; do
    # shellcheck disable=SC2046
    g++ -O2 -fPIC -std=c++20 -o "$work/$b" "$work/$b.cpp" $(pkg-config --cflags --libs Qt6Widgets)
done

# Every program gets the same clean environment: the X platform, fresh settings and runtime
# directories, so that no earlier run's files and no offscreen setting play a part.
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
run() {  # run PROGRAM: one line of figures
    env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work/runtime" "$work/firstpaint" 500 "$1" 2>>"$work/stderr"
}

names=(program baseline menus)
paths=("$prog" "$work/baseline_window" "$work/baseline_menu")
echo "display $DISPLAY, $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "program:  $prog"
echo "baseline: Qt $(pkg-config --modversion Qt6Widgets), a 400x400 window painting light green"
echo "menus:    the same as a main window with a menu bar of 4 menus of 7 items"
for k in 0 1 2; do
    run "${paths[$k]}" >/dev/null  # warm-up: caches of files and fonts
    : >"$work/${names[$k]}.txt"
done
for ((i = 1; i <= runs; ++i)); do
    for k in 0 1 2; do
        line=$(run "${paths[$k]}")
        echo "$line" >>"$work/${names[$k]}.txt"
        printf 'run %2d %-8s %s\n' "$i" "${names[$k]}" "$line"
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -s "$work/stderr" ]; then
    echo "messages of the runs (first 5 distinct):"
    sort -u "$work/stderr" | head -5 | sed 's/^/  /'
fi

# The values of one figure, one a line.
values() {  # values FILE KEY
    sed -n "s/.*\b$2=\([-0-9.]*\).*/\1/p" "$1"
}
# "median min max" of the values on stdin.
stats() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f %.1f %.1f", m, v[1], v[NR] }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo
echo "median (min-max) of $runs runs each"
printf '%-9s %25s %25s %25s %9s %9s\n' "" program baseline menus "/baseline" "/menus"
for key in map_ms paint_ms hwm_kb poll_ms; do
    read -r pm plo phi <<<"$(values "$work/program.txt" $key | stats)"
    read -r bm blo bhi <<<"$(values "$work/baseline.txt" $key | stats)"
    read -r mm mlo mhi <<<"$(values "$work/menus.txt" $key | stats)"
    printf '%-9s %25s %25s %25s %9s %9s\n' "$key" "$pm ($plo-$phi)" "$bm ($blo-$bhi)" \
        "$mm ($mlo-$mhi)" "$(ratio "$pm" "$bm")" "$(ratio "$pm" "$mm")"
done
echo "map_ms: first window mapped; paint_ms: first light-green pixel on the screen; hwm_kb:"
echo "peak resident set 0.5 s after the first paint; poll_ms: one read of the window's"
echo "rectangle, the resolution of paint_ms. Times count from just before the process starts."
