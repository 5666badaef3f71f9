// How fast and how small the page is, each beside its yardstick in the same run:
//   node tests/web/measure.mjs [ROUNDS]
// - the site's files gzipped (level 9), each and in all;
// - Maze > Generate at 24x32 in WebAssembly (node) against the same code built natively,
//   interleaved, medians (build-web/tests/web and build/tests/web generate_timing);
// - a full repaint of a 24x32 maze at 1920x1080 in Chromium (OnDraw in WebAssembly, the
//   operations played with the cell pictures) against a plain JavaScript loop that draws
//   the same recorded operations on the same canvas, both finished by reading a pixel
//   back, so that the canvas has really drawn;
// - page load to the first painted maze against a blank page with one canvas painted once.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { SITE, launch, ready, startSite } from './support.mjs';

const rounds = Number(process.argv[2] || 7);
const root = resolve(SITE, '..', '..');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (x) => x.toFixed(3);

// ---- size -----------------------------------------------------------------------------------
let total = 0;
let raw = 0;
for (const name of readdirSync(SITE).sort()) {
  const data = readFileSync(join(SITE, name));
  const gz = gzipSync(data, { level: 9 }).length;
  total += gz;
  raw += data.length;
  console.log(`size ${name}: ${data.length} bytes, ${gz} gzipped`);
}
console.log(`size of the site: ${raw} bytes, ${total} gzipped (${(total / 1024).toFixed(1)} KiB)`);

// ---- generation -----------------------------------------------------------------------------
const wasmTool = join(root, 'build-web', 'tests', 'web', 'generate_timing.js');
const nativeTool = join(root, 'build', 'tests', 'web', 'generate_timing');
const perMaze = (out) => Number(/([0-9.]+) us each/.exec(out)[1]);
const wasm = [];
const native = [];
for (let i = 0; i < rounds; ++i) {
  wasm.push(perMaze(execFileSync('node', [wasmTool, '3000'], { encoding: 'utf8' })));
  native.push(perMaze(execFileSync(nativeTool, ['3000'], { encoding: 'utf8' })));
}
console.log(`generate 24x32: wasm ${fmt(median(wasm))} us, native ${fmt(median(native))} us, ` +
            `ratio ${fmt(median(wasm) / median(native))} (medians of ${rounds})`);

// ---- in Chromium ----------------------------------------------------------------------------
const site = await startSite();
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1920, height: 1080 });
  await page.goto(site.url + '?size=24x32&seed=7');
  await ready(page);
  const paint = await page.evaluate((n) => {
    const { host, module } = window.tressaline;
    const canvas = document.querySelector('canvas.view');
    const ctx = canvas.getContext('2d');
    let recorded = null;
    const draw = host.drawView.bind(host);
    host.drawView = (ops, w, h) => {
      recorded = ops.slice();
      draw(ops, w, h);
    };
    const flush = () => ctx.getImageData(0, 0, 1, 1);
    const program = [];
    const loop = [];
    module._tressaline_web_paint();  // the pictures are made
    flush();
    for (let i = 0; i < n; ++i) {
      let t = performance.now();
      module._tressaline_web_paint();
      flush();
      program.push(performance.now() - t);
      t = performance.now();
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      window.TressalineWebHost.play(ctx, recorded, 0, recorded.length, null);
      flush();
      loop.push(performance.now() - t);
    }
    const med = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    return { program: med(program), loop: med(loop), ops: recorded.length };
  }, 5 * rounds);
  console.log(`repaint 24x32 at 1920x1080: program ${fmt(paint.program)} ms, plain loop ` +
              `${fmt(paint.loop)} ms, ratio ${fmt(paint.program / paint.loop)} (${paint.ops} numbers)`);

  // A blank page with one canvas, served beside the site, against the site itself.
  const blank = '<!doctype html><canvas width="1920" height="1080"></canvas><script>' +
    'requestAnimationFrame(() => { const c = document.querySelector("canvas").getContext("2d");' +
    ' c.fillStyle = "#80ff80"; c.fillRect(0, 0, 10, 10); performance.mark("tressaline-first-paint"); });' +
    '</script>';
  const loadPage = await browser.newPage();
  // Both from the network (the loopback server), neither from the site's service worker.
  await loadPage.setBypassServiceWorker(true);
  await loadPage.setCacheEnabled(false);
  await loadPage.setRequestInterception(true);
  loadPage.on('request', (r) => {
    if (new URL(r.url()).pathname === '/blank.html') r.respond({ status: 200, contentType: 'text/html', body: blank });
    else r.continue();
  });
  const firstPaint = async (url) => {
    await loadPage.goto(url);
    await loadPage.waitForFunction(
      () => performance.getEntriesByName('tressaline-first-paint').length > 0, { timeout: 20000 });
    return loadPage.evaluate(() => performance.getEntriesByName('tressaline-first-paint')[0].startTime);
  };
  const sitePaint = [];
  const blankPaint = [];
  for (let i = 0; i < rounds; ++i) {
    sitePaint.push(await firstPaint(site.url + '?size=24x32&seed=7&round=' + i));
    blankPaint.push(await firstPaint(site.url + 'blank.html?round=' + i));
  }
  console.log(`load to first paint: page ${fmt(median(sitePaint))} ms, blank page with a canvas ` +
              `${fmt(median(blankPaint))} ms, ratio ${fmt(median(sitePaint) / median(blankPaint))}`);
} finally {
  await browser.close();
  site.server.close();
}
