// The worksheet maker: the pages that the browser prints from it are tressaline-render's
// pages for the same options (the same count, the same texts in the same places, on paper
// of the same size); bad values get tressaline-render's own message and leave the last
// pages as they were; the options are kept in local storage, garbage there ignored; the
// maze shown downloads as tressaline-render's picture of it.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { RENDER, launch, need, openPage, pdfPages, scratch, startSite } from './support.mjs';

let browser, site, tmp;
before(async () => {
  need(RENDER, 'tressaline-render (./build.sh test builds it)');
  site = await startSite();
  browser = await launch();
  tmp = scratch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
  tmp?.remove();
});

// The panel's fields set to values, then a button pressed.
async function fill(page, values) {
  await page.evaluate((v) => {
    for (const [name, value] of Object.entries(v)) {
      const e = document.getElementById('sheets-' + name);
      if (e.type === 'checkbox') e.checked = value;
      else e.value = value;
    }
  }, values);
}

async function openMaker(query = '?size=12x16&seed=7') {
  const opened = await openPage(browser, site.url, query, { viewport: [1000, 800] });
  await opened.page.click('#sheets-open');
  return opened;
}

// Prints through the panel's button (the browser's print dialog left out) and has the
// browser write what it prints as a PDF file, as "Save as PDF" would.
async function printToPdf(page, button, file) {
  await page.evaluate(() => { window.print = () => { window.printCalls = (window.printCalls || 0) + 1; }; });
  await page.click(button);
  await page.pdf({ path: file, preferCSSPageSize: true });
}

function text(pdf) {
  return execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' });
}
function pageSize(pdf) {
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  const [, w, h] = /^Page size:\s+([\d.]+) x ([\d.]+)/m.exec(info);
  return [Math.round(Number(w)), Math.round(Number(h))];
}
// Each word's place on its page, in points, as pdftotext -bbox gives them.
function words(pdf) {
  const out = execFileSync('pdftotext', ['-bbox', pdf, '-'], { encoding: 'utf8' });
  return [...out.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)<\/word>/g)]
    .map((m) => ({ x: Number(m[1]), y: Number(m[2]), word: m[3] }));
}

const CASES = [
  {
    name: 'two A4 portrait pages a page, title, name lines, answer keys after',
    panel: { count: '4', perPage: '2', title: 'Friday mazes', nameLine: true, answers: 'after' },
    render: ['--count', '4', '--per-page', '2', '--title', 'Friday mazes', '--name-line',
             '--answers', 'after'],
  },
  {
    name: 'six a page on Letter landscape, ink, easy, heavier lines, no marks',
    panel: { size: '9x12', seed: '40', count: '7', perPage: '6', paper: 'letter', landscape: true,
             style: 'ink', grade: 'easy', lineWeight: '1.5', marks: false },
    render: ['--size', '9x12', '--seed', '40', '--count', '7', '--per-page', '6', '--paper', 'letter',
             '--landscape', '--style', 'ink', '--grade', 'easy', '--line-weight', '1.5', '--no-marks'],
  },
];

describe('the worksheet maker', () => {
  for (const c of CASES) {
    it(`prints tressaline-render's pages: ${c.name}`, async () => {
      const { page, errors, context } = await openMaker();
      await fill(page, c.panel);
      const web = join(tmp.dir, 'web.pdf');
      await printToPdf(page, '#sheets-print', web);
      const native = join(tmp.dir, 'native.pdf');
      execFileSync(RENDER, ['--size', '12x16', '--seed', '7', ...c.render, '-o', native]);
      assert.equal(pdfPages(web), pdfPages(native));
      assert.deepEqual(pageSize(web), pageSize(native));
      assert.equal(text(web), text(native));
      // The same words in the same places, to within a point (about 0.35 mm): the browser
      // and the PDF writer measure DejaVu Sans a little differently.
      const a = words(web);
      const b = words(native);
      assert.equal(a.length, b.length);
      let most = 0;
      a.forEach((w, k) => {
        most = Math.max(most, Math.abs(w.x - b[k].x), Math.abs(w.y - b[k].y));
        assert.equal(w.word, b[k].word);
        assert.ok(Math.abs(w.x - b[k].x) < 1 && Math.abs(w.y - b[k].y) < 1,
                  `"${w.word}" at ${w.x},${w.y} against ${b[k].x},${b[k].y}`);
      });
      console.log(`words placed within ${most.toFixed(2)} pt`);
      assert.equal(await page.evaluate(() => window.printCalls), 1);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('cuts a title too wide for its line short with an ellipsis, as tressaline-render does', async () => {
    const { page, errors, context } = await openMaker();
    await fill(page, { count: '1', title: 'W'.repeat(100) });
    const web = join(tmp.dir, 'title.pdf');
    await printToPdf(page, '#sheets-print', web);
    const native = join(tmp.dir, 'title-native.pdf');
    execFileSync(RENDER, ['--size', '12x16', '--seed', '7', '--title', 'W'.repeat(100), '-o', native]);
    const title = (pdf) => text(pdf).split('\n')[0];
    assert.match(title(web), /^W+\u2026$/);
    assert.match(title(native), /^W+\u2026$/);
    // The browser's and the PDF writer's measures of DejaVu Sans differ a little: a W at
    // most in a hundred.
    assert.ok(Math.abs(title(web).length - title(native).length) <= 1,
              `${title(web).length} against ${title(native).length}`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('prints separate answer keys as a booklet of their own', async () => {
    const { page, errors, context } = await openMaker();
    await fill(page, { count: '3', perPage: '2', answers: 'separate' });
    await page.click('#sheets-preview');
    assert.equal(await page.$eval('#sheets-print-answers', (b) => b.hidden), false);
    const mazes = join(tmp.dir, 'mazes.pdf');
    await printToPdf(page, '#sheets-print', mazes);
    const keys = join(tmp.dir, 'keys.pdf');
    await printToPdf(page, '#sheets-print-answers', keys);
    const native = join(tmp.dir, 'sep.pdf');
    execFileSync(RENDER, ['--size', '12x16', '--seed', '7', '--count', '3', '--per-page', '2',
                          '--answers', 'separate', '-o', native]);
    const nativeKeys = join(tmp.dir, 'sep-answers.pdf');
    assert.equal(pdfPages(mazes), pdfPages(native));
    assert.equal(text(mazes), text(native));
    assert.equal(pdfPages(keys), pdfPages(nativeKeys));
    assert.equal(text(keys), text(nativeKeys));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("refuses bad values with tressaline-render's message and keeps the last pages", async () => {
    const { page, errors, context } = await openMaker();
    await page.click('#sheets-preview');
    const pages = await page.$$eval('#sheets-pages canvas', (c) => c.length);
    assert.equal(pages, 4);  // four mazes, one a page
    const bad = [
      [{ count: '10001' }, ['--count', '10001']],
      [{ count: '4', size: '50x50' }, ['--size', '50x50']],
      [{ size: '12x16', lineWeight: '9' }, ['--line-weight', '9']],
      [{ lineWeight: '1', seed: '-3' }, ['--seed', '-3']],
      [{ seed: '7', title: 'x'.repeat(101) }, ['--title', 'x'.repeat(101)]],
    ];
    for (const [values, args] of bad) {
      await fill(page, values);
      await page.click('#sheets-preview');
      const shown = await page.$eval('.sheets-message', (e) => e.textContent);
      const run = spawnSync(RENDER, ['--size', '12x16', '--seed', '7', ...args, '-o', join(tmp.dir, 'bad.pdf')],
                            { encoding: 'utf8' });
      assert.equal(run.status, 2, args.join(' '));
      assert.ok(shown.length > 0 && run.stderr.includes(shown), `"${shown}" against "${run.stderr}"`);
      assert.equal(await page.$$eval('#sheets-pages canvas', (c) => c.length), pages);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('keeps its options in local storage and ignores garbage there', async () => {
    const { page, errors, context } = await openMaker();
    await fill(page, { count: '6', perPage: '6', title: 'Kept', style: 'ink', landscape: true });
    await page.click('#sheets-preview');
    await page.reload();
    await page.waitForFunction(() => window.tressalineReady === true);
    const kept = await page.evaluate(() => ({
      count: document.getElementById('sheets-count').value,
      perPage: document.getElementById('sheets-perPage').value,
      title: document.getElementById('sheets-title').value,
      style: document.getElementById('sheets-style').value,
      landscape: document.getElementById('sheets-landscape').checked,
    }));
    assert.deepEqual(kept, { count: '6', perPage: '6', title: 'Kept', style: 'ink', landscape: true });
    for (const garbage of ['{not json', '[1,2]', '{"perPage":"5","style":7,"count":{"a":1},"landscape":"yes"}']) {
      await page.evaluate((g) => localStorage.setItem('tressaline.sheets', g), garbage);
      await page.reload();
      await page.waitForFunction(() => window.tressalineReady === true);
      const v = await page.evaluate(() => ({
        perPage: document.getElementById('sheets-perPage').value,
        style: document.getElementById('sheets-style').value,
        count: document.getElementById('sheets-count').value,
        landscape: document.getElementById('sheets-landscape').checked,
      }));
      assert.deepEqual(v, { perPage: '1', style: 'colour', count: '4', landscape: false }, garbage);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("downloads the maze shown as tressaline-render's PNG and SVG pictures", async () => {
    const { page, errors, context } = await openMaker('?size=9x12&seed=21');
    const dir = join(tmp.dir, 'downloads');
    mkdirSync(dir);
    const cdp = await page.createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    await page.click('#sheets-png');
    await page.click('#sheets-svg');
    const until = Date.now() + 10000;
    while (Date.now() < until &&
           (readdirSync(dir, { withFileTypes: true }).filter((f) => !f.name.endsWith('.crdownload')).length < 2)) {
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.deepEqual(readdirSync(dir).sort(), ['maze-9x12-21.png', 'maze-9x12-21.svg']);
    const png = readFileSync(join(dir, 'maze-9x12-21.png'));
    const native = join(tmp.dir, 'native.png');
    execFileSync(RENDER, ['--size', '9x12', '--seed', '21', '-o', native]);
    const nativePng = readFileSync(native);
    // Width and height from the IHDR chunk.
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)],
                     [nativePng.readUInt32BE(16), nativePng.readUInt32BE(20)]);
    const svg = readFileSync(join(dir, 'maze-9x12-21.svg'), 'utf8');
    assert.match(svg, new RegExp(`viewBox="0 0 ${png.readUInt32BE(16)} ${png.readUInt32BE(20)}"`));
    assert.ok(svg.includes('<polygon') || svg.includes('<path'));
    assert.deepEqual(errors, []);
    await context.close();
  });
});
