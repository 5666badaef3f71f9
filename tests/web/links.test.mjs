// The page loads, shows the maze that its link names (the one tressaline-render draws for
// the same size and seed), puts every maze's size and seed in its address, keeps the last
// size, and answers bad links, bad kept values and a browser that cannot run it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import {
  GREEN, RENDER, canvasBox, canvasPixels, kind, launch, layout, mazeName, need, openPage,
  pngPixels, query, ready, scratch, startSite,
} from './support.mjs';

let browser, site, tmp;
before(async () => {
  site = await startSite();
  browser = await launch();
  tmp = scratch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
  tmp?.remove();
});

describe('the page', () => {
  it('loads with no console error and shows a maze with its size and seed', async () => {
    const { page, errors, context } = await openPage(browser, site.url);
    const q = await query(page);
    assert.match(q.size, /^\d+x\d+$/);
    assert.match(q.seed, /^\d+$/);
    assert.equal(await mazeName(page), `${q.size}, seed ${q.seed}`);
    assert.ok(await canvasBox(page, GREEN), 'the maze is drawn');
    assert.equal(await page.title(), 'Untitled - Tressaline');
    assert.deepEqual(errors, []);
    await context.close();
  });

  // The canvas at unit 3 (a client of 1000 x 774 for 24 x 32 cells) against the renderer's
  // picture of the same size and seed at unit 3: what each cell shows at its middle and
  // where each of its four sides opens or not.
  for (const [size, seed] of [['24x32', 7], ['12x16', 4242], ['30x40', 99]]) {
    it(`?size=${size}&seed=${seed} draws the maze that tressaline-render draws`, async () => {
      const [rows, cols] = size.split('x').map(Number);
      const { page, errors, context } = await openPage(
        browser, site.url, `?size=${size}&seed=${seed}`, { viewport: [1000, 800] });
      const client = await page.$eval('canvas.view', (c) => [c.width, c.height]);
      const l = layout(client[0], client[1], rows, cols);
      assert.ok(l.unit >= 2, 'a unit large enough to tell passages from walls');
      const png = join(tmp.dir, `maze-${size}-${seed}.png`);
      execFileSync(need(RENDER, 'tressaline-render (./build.sh test builds it)'),
                   ['--size', size, '--seed', String(seed), '--unit', String(l.unit), '-o', png]);
      const u = l.unit;
      const inCell = [[5 * u, 5 * u], [5 * u, u], [9 * u, 5 * u], [5 * u, 9 * u], [u, 5 * u]];
      const pngPoints = [];
      for (let r = 0; r < rows; ++r) {
        for (let c = 0; c < cols; ++c) {
          for (const [dx, dy] of inCell) pngPoints.push([10 * u * c + dx, 10 * u * r + dy]);
        }
      }
      const canvasPoints = pngPoints.map(([x, y]) => [l.left + x, l.top + y]);
      const expected = (await pngPixels(page, png, pngPoints)).map(kind);
      const shown = (await canvasPixels(page, canvasPoints)).map(kind);
      const differ = [];
      shown.forEach((k, i) => {
        if (k !== expected[i]) {
          const cell = Math.floor(i / inCell.length);
          differ.push(`row ${Math.floor(cell / cols)} col ${cell % cols} point ${i % inCell.length}: ` +
                      `${k} instead of ${expected[i]}`);
        }
      });
      assert.deepEqual(differ.slice(0, 10), [], `${differ.length} of ${shown.length} points differ`);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('gives the same maze for the same link, and another for another seed', async () => {
    const draw = async (q) => {
      const { page, context } = await openPage(browser, site.url, q);
      const data = await page.$eval('canvas.view', (c) => c.toDataURL());
      await context.close();
      return data;
    };
    const first = await draw('?size=9x12&seed=5');
    assert.equal(await draw('?size=9x12&seed=5'), first);
    assert.notEqual(await draw('?size=9x12&seed=6'), first);
  });

  const goodLinks = [
    ['?size=2x2&seed=0', '2x2', '0'],
    ['?size=46x46&seed=4294967295', '46x46', '4294967295'],
    ['?size=9X12&seed=12', '9x12', '12'],
    ['?seed=3&size=15x20&other=1', '15x20', '3'],
  ];
  for (const [link, size, seed] of goodLinks) {
    it(`${link} opens the ${size} maze of seed ${seed}`, async () => {
      const { page, errors, context } = await openPage(browser, site.url, link);
      assert.deepEqual(await query(page), { size, seed });
      assert.equal(await mazeName(page), `${size}, seed ${seed}`);
      assert.equal(await page.$eval('#notice', (n) => n.hidden), true);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  // Each bad value: a message that names the value and what is allowed, and the default
  // maze (the kept or first size, a new seed) in place of what the value asked for.
  const badLinks = [
    ['?size=abc', /size 'abc'.*from 2 to 46/, 'size'],
    ['?size=50x50&seed=1', /size '50x50' is out of range/, 'size'],
    ['?size=0x5&seed=1', /size '0x5' is out of range/, 'size'],
    ['?size=&seed=1', /unknown size ''/, 'size'],
    ['?size=24x32%00&seed=1', /unknown size/, 'size'],
    ['?size=' + '9'.repeat(5000) + 'x9', /unknown size/, 'size'],
    ['?size=24x32&seed=-1', /seed '-1' cannot be used: a seed is a whole number from 0 to 4294967295/, 'seed'],
    ['?size=24x32&seed=4294967296', /seed '4294967296' cannot be used/, 'seed'],
    ['?size=24x32&seed=7.5', /seed '7.5' cannot be used/, 'seed'],
    ['?size=24x32&seed=', /seed '' cannot be used/, 'seed'],
    ['?size=24x32&seed=%3Cb%3E', /seed '<b>' cannot be used/, 'seed'],
    ['?size=x&seed=y', /unknown size 'x'.*seed 'y' cannot be used/, 'both'],
  ];
  for (const [link, message, bad] of badLinks) {
    it(`a bad link (${link.slice(0, 40)}) gets a message and the default maze`, async () => {
      const { page, errors, context } = await openPage(browser, site.url, link);
      const notice = await page.$eval('#notice', (n) => ({ hidden: n.hidden, text: n.textContent }));
      assert.equal(notice.hidden, false);
      assert.match(notice.text, message);
      assert.ok(!notice.text.includes('9'.repeat(100)), 'a long value is cut short');
      const q = await query(page);
      assert.match(q.size, /^\d+x\d+$/);
      assert.match(q.seed, /^\d+$/);
      if (bad === 'size' || bad === 'both') assert.equal(q.size, '6x8');
      else assert.equal(q.size, '24x32');
      if (bad === 'size') assert.equal(q.seed, link.includes('seed=1') ? '1' : q.seed);
      assert.ok(await canvasBox(page, GREEN), 'a maze is drawn, never a blank page');
      assert.match(await page.$eval('#notice', (n) => n.innerHTML), /^[^<]*<span[^>]*>[^<]*<\/span>/);
      // The message closes.
      await page.click('.notice-close');
      assert.equal(await page.$eval('#notice', (n) => n.hidden), true);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  // Whatever the browser keeps under the size's key, only a size is taken from it.
  const kept = [
    ['9x12', '9x12'],
    ['21x28', '21x28'],
    ['garbage', '6x8'],
    ['99x99', '6x8'],
    ['{"size":"9x12"}', '6x8'],
    ['', '6x8'],
    ['\u0000\uffff', '6x8'],
    ['9x12'.repeat(10000), '6x8'],
  ];
  for (const [value, size] of kept) {
    it(`a kept size of ${JSON.stringify(value.slice(0, 16))} opens a ${size} maze`, async () => {
      const context = await browser.createBrowserContext();
      const first = await openPage(browser, site.url, '', { context, wait: false });
      await first.page.evaluate((v) => localStorage.setItem('tressaline.lastSize', v), value);
      await first.page.close();
      const { page, errors } = await openPage(browser, site.url, '', { context });
      assert.equal((await query(page)).size, size);
      assert.equal(await page.$eval('#notice', (n) => n.hidden), true);
      assert.equal(await page.evaluate(() => localStorage.getItem('tressaline.lastSize')), size);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('a link keeps its size as the last size, which a page without a link opens', async () => {
    const context = await browser.createBrowserContext();
    const first = await openPage(browser, site.url, '?size=18x24&seed=1', { context });
    await first.page.close();
    const { page } = await openPage(browser, site.url, '', { context });
    assert.equal((await query(page)).size, '18x24');
    await context.close();
  });

  it('still shows the maze when the browser keeps nothing', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=9x12&seed=2', {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'localStorage', {
          get() { throw new DOMException('storage is off', 'SecurityError'); },
        });
      }),
    });
    assert.equal(await mazeName(page), '9x12, seed 2');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('says so plainly in a browser without WebAssembly', async () => {
    const { page, context } = await openPage(browser, site.url, '', {
      wait: false,
      beforeLoad: (p) => p.evaluateOnNewDocument(() => { delete window.WebAssembly; }),
    });
    await page.waitForSelector('#fatal:not([hidden])');
    assert.match(await page.$eval('#fatal', (f) => f.textContent), /no WebAssembly/);
    assert.equal(await page.$eval('#frame', (f) => f.hidden), true);
    await context.close();
  });

  it('an error inside the program stops it with a message and a way to reload', async () => {
    const { page, context } = await openPage(browser, site.url, '?size=9x12&seed=3');
    // The next paint fails as an uncaught exception of the program would.
    await page.evaluate(() => {
      const { host, module } = window.tressaline;
      module._tressaline_web_paint = () => { throw new Error('no memory for the paint'); };
      host.requestPaint();
    });
    await page.waitForSelector('#fatal:not([hidden])');
    assert.match(await page.$eval('#fatal', (f) => f.textContent), /no memory for the paint.*Reload the page/s);
    // Nothing more goes to the program; the page still answers.
    assert.equal(await page.evaluate(() => window.tressaline.host.call('tressaline_web_command', 57600, 0)), 0);
    await Promise.all([page.waitForNavigation(), page.click('.fatal-reload')]);
    await ready(page);
    assert.equal(await mazeName(page), '9x12, seed 3');
    await context.close();
  });

  it('a program that cannot start shows a message and a way to reload', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setRequestInterception(true);
    let block = true;
    page.on('request', (r) => {
      if (block && r.url().endsWith('.wasm')) r.abort();
      else r.continue();
    });
    await page.goto(site.url + '?size=9x12&seed=3');
    await page.waitForSelector('#fatal:not([hidden])', { timeout: 20000 });
    assert.match(await page.$eval('#fatal', (f) => f.textContent), /Reload the page/);
    block = false;
    await Promise.all([page.waitForNavigation(), page.click('.fatal-reload')]);
    await ready(page);
    assert.equal(await mazeName(page), '9x12, seed 3');
    await context.close();
  });
});
