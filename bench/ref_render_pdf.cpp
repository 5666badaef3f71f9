// ref_render_pdf.cpp - yardstick, not project code: a copy of the shared ref_render.cpp (one
// ref_gen maze, 24 x 32 cells, painted with cairo: per cell filled rectangles, wall lines, arcs
// at turns, a pie at dead ends, over/under drawing at crossings) that writes PDF pages with
// cairo's PDF surface instead of a PNG: one maze a page, on A4 inside 15 mm margins, each page
// a new maze (seeds S, S+1, ...), so that bytes per page and time per page can be set beside
// tressaline-render's worksheets.
//   ./ref_render_pdf [-batch] [N] [out.pdf] [seed]
//     default   the plain way: a fill or stroke call per shape group
//     -batch    same shapes, but gathered into 3 paths (under-passages, floors, walls), 3 calls
// Prints pages, microseconds per page (generation, painting and writing) and bytes per page.
// build: g++ -O2 -I ../shared/yardsticks -o ref_render_pdf ref_render_pdf.cpp \
//          $(pkg-config --cflags --libs cairo)        (Debian: libcairo2-dev)
#define REF_GEN_NO_MAIN
#include "ref_gen.cpp"
#include <cairo.h>
#include <cmath>
#include <cairo-pdf.h>
#include <chrono>
#include <vector>

static int CELL = 16;
static const double COLOR[4][3] = {{0.70, 0.67, 0.58}, {0.93, 0.90, 0.80}, {0.05, 0.05, 0.05}, {0.18, 0.22, 0.30}};
enum { UNDER, FLOOR, WALL, ROCK };

struct Painter {
  bool batch;
  cairo_t *cr, *layer[3];
  cairo_t *begin(int L) {
    if (batch) return layer[L];
    cairo_set_source_rgb(cr, COLOR[L][0], COLOR[L][1], COLOR[L][2]);
    return cr;
  }
  void end(int L) {
    if (!batch) L == WALL ? cairo_stroke(cr) : cairo_fill(cr);
  }
};

static void paint_cell(Painter &p, int r, int c) {
  const int v = g[r][c], bits = v & 15, count = __builtin_popcount(bits);
  const double x = (c - B) * CELL, y = (r - B) * CELL, s = CELL, m = CELL * 0.25, w = s - 2 * m;
  const double cx = x + s / 2, cy = y + s / 2;
  cairo_t *cr;
  if (!p.batch) {  // rock background per cell (batched: one paint for the whole image)
    cr = p.begin(ROCK);
    cairo_rectangle(cr, x, y, s, s);
    cairo_fill(cr);
  }
  auto arm = [&](cairo_t *cr, int d) {
    if (d == 0) cairo_rectangle(cr, x + m, y + m, s - m, w);
    if (d == 1) cairo_rectangle(cr, x + m, y, w, s - m);
    if (d == 2) cairo_rectangle(cr, x, y + m, s - m, w);
    if (d == 3) cairo_rectangle(cr, x + m, y + m, w, s - m);
  };
  if (v == CROSS) {  // under passage (N-S, shaded), then the over passage (E-W) and its walls
    cr = p.begin(UNDER);
    cairo_rectangle(cr, x + m, y, w, s);
    p.end(UNDER);
    cr = p.begin(FLOOR);
    cairo_rectangle(cr, x, y + m, s, w);
    p.end(FLOOR);
    cr = p.begin(WALL);
    cairo_move_to(cr, x, y + m), cairo_line_to(cr, x + s, y + m);
    cairo_move_to(cr, x, y + s - m), cairo_line_to(cr, x + s, y + s - m);
    p.end(WALL);
    return;
  }
  if (count == 2 && bits != (E | W) && bits != (N | S)) {  // a turn: quarter ring, two wall arcs
    double ox = (bits & E) ? x + s : x, oy = (bits & S) ? y + s : y;
    double a0 = (bits & E) ? ((bits & S) ? M_PI : M_PI * 0.5) : ((bits & S) ? M_PI * 1.5 : 0.0);
    cr = p.begin(FLOOR);
    cairo_new_sub_path(cr);
    cairo_arc(cr, ox, oy, s - m, a0, a0 + M_PI / 2);
    cairo_arc_negative(cr, ox, oy, m, a0 + M_PI / 2, a0);
    cairo_close_path(cr);
    p.end(FLOOR);
    cr = p.begin(WALL);
    cairo_new_sub_path(cr);
    cairo_arc(cr, ox, oy, s - m, a0, a0 + M_PI / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, ox, oy, m, a0, a0 + M_PI / 2);
    p.end(WALL);
    return;
  }
  cr = p.begin(FLOOR);
  if (count == 1) {  // dead end: the single arm capped by a pie
    int d = __builtin_ctz(bits);
    arm(cr, d);
    double a0 = (d == 0 ? 0.5 : d == 1 ? 1.0 : d == 2 ? 1.5 : 0.0) * M_PI;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, w / 2, a0, a0 + M_PI);
    cairo_close_path(cr);
  } else {  // straight or junction: centre square plus arms
    cairo_rectangle(cr, x + m, y + m, w, w);
    for (int d = 0; d < 4; d++)
      if (bits & bit[d]) arm(cr, d);
  }
  p.end(FLOOR);
  if (count == 1) return;
  cr = p.begin(WALL);  // wall lines along closed sides
  if (!(bits & E)) cairo_move_to(cr, x + s - m, y + m), cairo_line_to(cr, x + s - m, y + s - m);
  if (!(bits & W)) cairo_move_to(cr, x + m, y + m), cairo_line_to(cr, x + m, y + s - m);
  if (!(bits & N)) cairo_move_to(cr, x + m, y + m), cairo_line_to(cr, x + s - m, y + m);
  if (!(bits & S)) cairo_move_to(cr, x + m, y + s - m), cairo_line_to(cr, x + s - m, y + s - m);
  p.end(WALL);
}

static void paint(cairo_surface_t *surf, bool batch, bool noaa) {
  Painter p{batch, cairo_create(surf), {}};
  cairo_set_line_width(p.cr, 1.0);
  if (noaa) cairo_set_antialias(p.cr, CAIRO_ANTIALIAS_NONE);
  if (batch) {
    cairo_set_source_rgb(p.cr, COLOR[ROCK][0], COLOR[ROCK][1], COLOR[ROCK][2]);
    cairo_paint(p.cr);
    for (int L = 0; L < 3; L++) {
      p.layer[L] = cairo_create(surf);
      cairo_set_line_width(p.layer[L], 1.0);
      if (noaa) cairo_set_antialias(p.layer[L], CAIRO_ANTIALIAS_NONE);
      cairo_set_source_rgb(p.layer[L], COLOR[L][0], COLOR[L][1], COLOR[L][2]);
    }
  }
  for (int r = B; r < B + IR; r++)
    for (int c = B; c < B + IC; c++) paint_cell(p, r, c);
  if (batch) {
    cairo_fill(p.layer[UNDER]);
    cairo_fill(p.layer[FLOOR]);
    cairo_stroke(p.layer[WALL]);
    for (auto *l : p.layer) cairo_destroy(l);
  }
  cairo_destroy(p.cr);
  cairo_surface_flush(surf);
}


int main(int argc, char **argv) {
  bool batch = false;
  int a = 1;
  for (; a < argc && argv[a][0] == '-'; a++) {
    if (!strcmp(argv[a], "-batch")) batch = true;
    else return fprintf(stderr, "unknown option %s\n", argv[a]), 2;
  }
  int n = a < argc ? atoi(argv[a++]) : 100;
  const char *out = a < argc ? argv[a++] : "ref_render.pdf";
  unsigned seed = a < argc ? (unsigned)atoi(argv[a++]) : 1;
  // A4 in points, the maze as wide as the page inside its 15 mm margins.
  const double page_w = 595.276, page_h = 841.89, margin = 15.0 / 25.4 * 72.0;
  const double scale = (page_w - 2 * margin) / (IC * CELL);
  using clk = std::chrono::steady_clock;
  auto t0 = clk::now();
  cairo_surface_t *surf = cairo_pdf_surface_create(out, page_w, page_h);
  for (int i = 0; i < n; i++) {
    std::srand(seed + i);
    int crossings = generate();
    if (!verify(crossings)) return 1;
    // paint() draws on a cairo_t of its own; the page's placement goes into the surface's
    // device offset and scale, which every cairo_t on it takes.
    cairo_surface_set_device_offset(surf, margin, margin);
    cairo_surface_set_device_scale(surf, scale, scale);
    paint(surf, batch, false);
    cairo_t *cr = cairo_create(surf);
    cairo_show_page(cr);
    cairo_destroy(cr);
  }
  cairo_surface_finish(surf);
  const bool ok = cairo_surface_status(surf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surf);
  auto t1 = clk::now();
  if (!ok) return fprintf(stderr, "cannot write %s\n", out), 1;
  FILE *f = fopen(out, "rb");
  if (!f) return 1;
  fseek(f, 0, SEEK_END);
  const long bytes = ftell(f);
  fclose(f);
  printf("ref_render_pdf%s cairo pages=%d us_per_page=%.1f bytes=%ld bytes_per_page=%.0f -> %s\n",
         batch ? " -batch" : "", n, std::chrono::duration<double, std::micro>(t1 - t0).count() / n,
         bytes, (double)bytes / n, out);
  return 0;
}
