// What the page's tests share: the site served on a free loopback port, Debian's chromium
// headless through puppeteer-core, pages that record their console errors, and pixels of
// the view's canvas, of pictures and of printed pages.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { startServer } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..');

export const SITE = process.env.TRESSALINE_SITE || join(root, 'build-web', 'site');
export const RENDER =
  process.env.TRESSALINE_RENDER || join(root, 'build', 'tools', 'render', 'tressaline-render');
export const CHROMIUM = process.env.TRESSALINE_CHROMIUM || '/usr/bin/chromium';

// Colours of the maze as the canvas shows them.
export const GREEN = [128, 255, 128];

// A test that cannot find what it needs fails, saying what is missing.
export function need(path, what) {
  if (!existsSync(path)) throw new Error(`${what} not found at ${path}`);
  return path;
}

export async function startSite() {
  need(join(SITE, 'index.html'), 'the built site (./build.sh web --build)');
  const server = await startServer(SITE);
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { server, url };
}

export async function launch() {
  need(CHROMIUM, "Debian's chromium");
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
  });
}

// A page of the site at url + query, its console errors and page errors kept in errors.
// options: viewport, dpr, touch (a phone's touch screen), beforeLoad(page) (before the
// document loads), wait (default true: until the first maze is shown).
export async function openPage(browser, url, query = '', options = {}) {
  const context = options.context || (await browser.createBrowserContext());
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  const [w, h] = options.viewport || [800, 600];
  await page.setViewport({
    width: w, height: h, deviceScaleFactor: options.dpr || 1,
    hasTouch: !!options.touch, isMobile: !!options.touch,
  });
  if (options.beforeLoad) await options.beforeLoad(page);
  await page.goto(url + query);
  if (options.wait !== false) await ready(page);
  return { page, errors, context };
}

export async function ready(page) {
  await page.waitForFunction(() => window.tressalineReady === true, { timeout: 20000 });
  await settle(page);
}

// Waits until no paint is pending and two animation frames have gone by.
export async function settle(page) {
  await page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

export async function mazeName(page) {
  return page.$eval('#maze-name', (e) => e.textContent);
}

export async function query(page) {
  return Object.fromEntries(new URL(page.url()).searchParams);
}

// The layout of the view: the same arithmetic as the desktop view's.
export function layout(clientWidth, clientHeight, rows, cols) {
  const unit = Math.min(Math.floor(clientWidth / (10 * cols)), Math.floor(clientHeight / (10 * rows)));
  const width = 10 * unit * cols;
  const height = 10 * unit * rows;
  return {
    unit, width, height,
    left: Math.floor((clientWidth - width) / 2),
    top: Math.floor((clientHeight - height) / 2),
  };
}

// The canvas's size on the page and in device pixels.
export async function canvasSize(page) {
  return page.$eval('canvas.view', (c) => ({
    cssWidth: c.getBoundingClientRect().width,
    cssHeight: c.getBoundingClientRect().height,
    top: c.getBoundingClientRect().top,
    width: c.width,
    height: c.height,
  }));
}

// The canvas's pixels at points [[x, y], ...] (device pixels), as [r, g, b] each.
export async function canvasPixels(page, points) {
  return page.$eval('canvas.view', (c, pts) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return pts.map(([x, y]) => {
      const i = 4 * (y * c.width + x);
      return [d[i], d[i + 1], d[i + 2]];
    });
  }, points);
}

// The smallest rectangle of the canvas that holds every pixel of exactly colour rgb.
export async function canvasBox(page, rgb) {
  return page.$eval('canvas.view', (c, [r, g, b]) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let left = Infinity, top = Infinity, right = -1, bottom = -1;
    for (let y = 0; y < c.height; ++y) {
      for (let x = 0; x < c.width; ++x) {
        const i = 4 * (y * c.width + x);
        if (d[i] === r && d[i + 1] === g && d[i + 2] === b) {
          left = Math.min(left, x); right = Math.max(right, x + 1);
          top = Math.min(top, y); bottom = Math.max(bottom, y + 1);
        }
      }
    }
    return right < 0 ? null : { left, top, right, bottom };
  }, rgb);
}

// The pixels of a PNG file at points, decoded by the browser.
export async function pngPixels(page, file, points) {
  const data = 'data:image/png;base64,' + readFileSync(file).toString('base64');
  return page.evaluate(async (src, pts) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const d = ctx.getImageData(0, 0, c.width, c.height).data;
    return pts.map(([x, y]) => {
      const i = 4 * (y * c.width + x);
      return [d[i], d[i + 1], d[i + 2]];
    });
  }, data, points);
}

// What a pixel shows: the passage (white), a wall (black), the background (green) or
// something between (an antialiased rim).
export function kind([r, g, b]) {
  if (r > 200 && g > 200 && b > 200) return 'white';
  if (r < 80 && g < 80 && b < 80) return 'black';
  if (g > 200 && r < 180 && b < 180) return 'green';
  return 'other';
}

export function scratch() {
  const dir = mkdtempSync(join(tmpdir(), 'tressaline-web-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// A page of a PDF file rasterised by pdftoppm at dpi: { width, height, rgb(x, y) }.
export function rasterise(pdf, dpi, dir) {
  const stem = join(dir, `page-${dpi}`);
  execFileSync('pdftoppm', ['-r', String(dpi), '-f', '1', '-l', '1', '-singlefile', pdf, stem]);
  const data = readFileSync(stem + '.ppm');
  // A binary PPM: "P6", width, height, maximum, each after white space, then the pixels.
  let at = 0;
  const fields = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(data[at]))) at++;
    let s = '';
    while (!/\s/.test(String.fromCharCode(data[at]))) s += String.fromCharCode(data[at++]);
    fields.push(s);
  }
  at++;
  const width = Number(fields[1]);
  const height = Number(fields[2]);
  const pixels = data.subarray(at);
  return {
    width, height,
    rgb: (x, y) => {
      const i = 3 * (y * width + x);
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

export function pdfPages(pdf) {
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  return Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
}
