// The view fills the page under the menu bar and is laid out as the desktop window lays out
// its client area, again on every resize, sharp at the screen's device pixel ratio; the
// frame does not stay smaller than 300 by 300.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  GREEN, canvasBox, canvasSize, launch, layout, openPage, ready, settle, startSite,
} from './support.mjs';

let browser, site;
before(async () => {
  site = await startSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

async function menuHeight(page) {
  return page.$eval('.menu-row', (m) => m.offsetHeight);
}

// The maze rectangle where the view's layout puts it, in device pixels: at a fractional
// ratio its edges go to the nearest whole pixel, so that it has no partly green rim.
function expectedBox(client, rows, cols, dpr) {
  const l = layout(client[0], client[1], rows, cols);
  return {
    left: Math.round(l.left * dpr), top: Math.round(l.top * dpr),
    right: Math.round((l.left + l.width) * dpr), bottom: Math.round((l.top + l.height) * dpr),
  };
}

describe('the view', () => {
  // Viewports and ratios, one page resized through all of them.
  const sizes = [
    [800, 600, 1], [1920, 1080, 1], [1000, 774, 1], [801, 437, 1], [640, 480, 2],
    [700, 500, 1.5], [1366, 768, 1.25],
  ];
  it('is laid out anew for every size and device pixel ratio, as the desktop lays it out', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=24x32&seed=11');
    const menu = await menuHeight(page);
    for (const [w, h, dpr] of sizes) {
      await page.setViewport({ width: w, height: h, deviceScaleFactor: dpr });
      await settle(page);
      await settle(page);
      const size = await canvasSize(page);
      const client = [w, h - menu];
      assert.deepEqual([size.cssWidth, size.cssHeight, size.top], [client[0], client[1], menu],
                       `${w}x${h}: the canvas fills the page under the menu bar`);
      assert.deepEqual([size.width, size.height],
                       [Math.round(client[0] * dpr), Math.round(client[1] * dpr)],
                       `${w}x${h}@${dpr}: one canvas pixel per device pixel`);
      assert.deepEqual(await canvasBox(page, GREEN), expectedBox(client, 24, 32, dpr),
                       `${w}x${h}@${dpr}: the maze where the layout puts it`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('keeps the frame at 300 by 300 at least: a smaller window scrolls', async () => {
    const { page, context } = await openPage(browser, site.url, '?size=6x8&seed=2');
    for (const [w, h, frame] of [[250, 500, [300, 500]], [500, 120, [500, 300]],
                                 [200, 200, [300, 300]], [300, 300, [300, 300]]]) {
      await page.setViewport({ width: w, height: h });
      await settle(page);
      await settle(page);
      // A narrow frame puts the play commands on a second line of the menu row.
      const menu = await menuHeight(page);
      const shown = await page.$eval('#frame', (f) => [f.offsetWidth, f.offsetHeight]);
      assert.deepEqual(shown, frame, `a window of ${w}x${h}`);
      const size = await canvasSize(page);
      assert.deepEqual([size.cssWidth, size.cssHeight], [frame[0], frame[1] - menu]);
      assert.deepEqual(await canvasBox(page, GREEN),
                       expectedBox([frame[0], frame[1] - menu], 6, 8, 1));
    }
    await context.close();
  });

  it('takes resizes while it loads, and starts at the size the window has then', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=9x12&seed=4', {
      wait: false,
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        // A resize as early as the page can see one, before the program has loaded.
        document.addEventListener('DOMContentLoaded', () => window.dispatchEvent(new Event('resize')));
      }),
    });
    await page.setViewport({ width: 640, height: 500 });
    await page.setViewport({ width: 700, height: 520 });
    await ready(page);
    await settle(page);
    const menu = await menuHeight(page);
    assert.equal(await page.$eval('#fatal', (f) => f.hidden), true);
    assert.deepEqual(await canvasBox(page, GREEN), expectedBox([700, 520 - menu], 9, 12, 1));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('draws nothing green where the unit is 0, as the desktop does', async () => {
    // 24 x 32 cells need a client of 320 x 240 for a unit of 1.
    const { page, context } = await openPage(browser, site.url, '?size=24x32&seed=3',
                                             { viewport: [310, 400] });
    assert.equal(await canvasBox(page, GREEN), null);
    await page.setViewport({ width: 330, height: 400 });
    await settle(page);
    await settle(page);
    const menu = await menuHeight(page);
    assert.deepEqual(await canvasBox(page, GREEN), expectedBox([330, 400 - menu], 24, 32, 1));
    await context.close();
  });
});
