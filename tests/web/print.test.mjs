// File > Print and Print Preview through the browser's print: one page, the maze where the
// desktop program's printed page has it (one hundredth of an inch per screen pixel, from the
// printable area's corner), sharp, and with no light seams between cells at 72 to 600 dpi.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import {
  launch, layout, openPage, pdfPages, rasterise, scratch, settle, startSite,
} from './support.mjs';

// The page's margin (@page in tressaline_web.css), in inches.
const MARGIN = 0.5;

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

// Prints through the page's own command, then has the browser write the print as a PDF
// file (A4), as "Save as PDF" would.
async function printToPdf(page, how, file) {
  const printed = page.evaluate(() => new Promise((done) => {
    const wait = () => {
      const holder = document.getElementById('print-page');
      if (holder) holder.addEventListener('tressaline-printed', done, { once: true });
      else setTimeout(wait, 10);
    };
    wait();
  }));
  await how();
  await printed;
  await page.pdf({ path: file, format: 'A4', preferCSSPageSize: true });
}

function isGreen([r, g, b]) {
  return Math.abs(r - 128) <= 8 && g >= 245 && Math.abs(b - 128) <= 8;
}

// The smallest rectangle of the raster that holds every green pixel.
function greenBox(raster) {
  let left = Infinity, top = Infinity, right = -1, bottom = -1;
  for (let y = 0; y < raster.height; ++y) {
    for (let x = 0; x < raster.width; ++x) {
      if (isGreen(raster.rgb(x, y))) {
        left = Math.min(left, x); right = Math.max(right, x + 1);
        top = Math.min(top, y); bottom = Math.max(bottom, y + 1);
      }
    }
  }
  return { left, top, right, bottom };
}

// Pixels on the lines between cells that are lighter than the green on both sides of them:
// a seam. Only lines between two green neighbours count (a passage crossing the line is
// white on both sides).
function seams(raster, box, rows, cols) {
  const found = [];
  const cellW = (box.right - box.left) / cols;
  const cellH = (box.bottom - box.top) / rows;
  const d = Math.max(2, Math.round(cellW / 20));
  const lighter = ([r, , b]) => r > 150 || b > 150;
  for (let c = 1; c < cols; ++c) {
    const x0 = Math.round(box.left + c * cellW);
    for (let x = x0 - 1; x <= x0; ++x) {
      for (let y = box.top; y < box.bottom; ++y) {
        const p = raster.rgb(x, y);
        if (lighter(p) && isGreen(raster.rgb(x - d, y)) && isGreen(raster.rgb(x + d, y))) {
          found.push(`x ${x} y ${y}`);
        }
      }
    }
  }
  for (let r = 1; r < rows; ++r) {
    const y0 = Math.round(box.top + r * cellH);
    for (let y = y0 - 1; y <= y0; ++y) {
      for (let x = box.left; x < box.right; ++x) {
        const p = raster.rgb(x, y);
        if (lighter(p) && isGreen(raster.rgb(x, y - d)) && isGreen(raster.rgb(x, y + d))) {
          found.push(`y ${y} x ${x}`);
        }
      }
    }
  }
  return found;
}

describe('printing', () => {
  it('File > Print prints one page with the maze where the desktop prints it, without seams', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=12x16&seed=7', {
      viewport: [800, 600],
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        window.printCalls = 0;
        window.print = () => { window.printCalls += 1; };
      }),
    });
    const client = await page.$eval('canvas.view', (c) => [c.width, c.height]);
    const l = layout(client[0], client[1], 12, 16);
    const pdf = join(tmp.dir, 'print.pdf');
    await printToPdf(page, async () => {
      await page.keyboard.down('Control');
      await page.keyboard.press('p');
      await page.keyboard.up('Control');
    }, pdf);
    assert.equal(await page.evaluate(() => window.printCalls), 1);
    assert.equal(pdfPages(pdf), 1);
    for (const dpi of [72, 150, 300, 600]) {
      const raster = rasterise(pdf, dpi, tmp.dir);
      const box = greenBox(raster);
      const at = (hundredths) => (MARGIN + hundredths / 100) * dpi;
      // Within a pixel (and a bit for 72 dpi's rounding) of where the layout puts it.
      const slack = 1.5;
      assert.ok(Math.abs(box.left - at(l.left)) <= slack, `${dpi} dpi: left ${box.left} not ${at(l.left)}`);
      assert.ok(Math.abs(box.top - at(l.top)) <= slack, `${dpi} dpi: top ${box.top} not ${at(l.top)}`);
      assert.ok(Math.abs(box.right - at(l.left + l.width)) <= slack, `${dpi} dpi: right ${box.right} not ${at(l.left + l.width)}`);
      assert.ok(Math.abs(box.bottom - at(l.top + l.height)) <= slack, `${dpi} dpi: bottom ${box.bottom} not ${at(l.top + l.height)}`);
      const found = seams(raster, box, 12, 16);
      assert.deepEqual(found.slice(0, 5), [], `${dpi} dpi: ${found.length} seam pixels`);
    }
    // Sharp at 300 dpi: the walls are black right through, not a grey blur. Across the
    // top wall of the first row of passages there is a run of black pixels.
    const raster = rasterise(pdf, 300, tmp.dir);
    let black = 0;
    for (let y = 0; y < raster.height; ++y) {
      const [r, g, b] = raster.rgb(Math.round((MARGIN + (l.left + 5 * l.unit) / 100) * 300), y);
      if (r < 40 && g < 40 && b < 40) black += 1;
    }
    assert.ok(black > 0, 'black walls');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('Print Preview is the browser\'s print too, and the browser\'s own print gets the maze', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=6x8&seed=3', {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        window.printCalls = 0;
        window.print = () => { window.printCalls += 1; };
      }),
    });
    const pdf = join(tmp.dir, 'preview.pdf');
    await printToPdf(page, async () => {
      await page.click('#menu-title-0');
      await page.click('[data-command="57609"]');
    }, pdf);
    assert.equal(await page.evaluate(() => window.printCalls), 1);
    assert.equal(await page.$eval('#print-page', (h) => h.dataset.preview), 'true');
    assert.equal(pdfPages(pdf), 1);
    // A new size changes what is shown; the browser's own print (no command) prints it.
    await page.setViewport({ width: 500, height: 400 });
    await settle(page);
    await settle(page);
    const own = join(tmp.dir, 'own.pdf');
    await page.pdf({ path: own, format: 'A4', preferCSSPageSize: true });
    assert.equal(pdfPages(own), 1);
    const client = await page.$eval('canvas.view', (c) => [c.width, c.height]);
    const l = layout(client[0], client[1], 6, 8);
    const box = greenBox(rasterise(own, 100, tmp.dir));
    assert.ok(Math.abs(box.left - (MARGIN * 100 + l.left)) <= 1, `left ${box.left}`);
    assert.ok(Math.abs(box.right - box.left - l.width) <= 1, `width ${box.right - box.left}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
