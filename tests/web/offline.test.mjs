// Offline and private: after the first visit the service worker serves the whole page with
// no network, the page can be installed (a manifest with an icon), and it loads nothing
// from another origin.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { GREEN, canvasBox, launch, mazeName, openPage, ready, startSite } from './support.mjs';

let browser, site;
before(async () => {
  site = await startSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

describe('offline', () => {
  it('works with no network after the first visit, and asks no other origin for anything', async () => {
    const context = await browser.createBrowserContext();
    const requested = [];
    const { page, errors } = await openPage(browser, site.url, '?size=9x12&seed=8', {
      context,
      beforeLoad: (p) => p.on('request', (r) => requested.push(r.url())),
    });
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((done) => navigator.serviceWorker.addEventListener('controllerchange', done, { once: true }));
      }
    });
    const origin = new URL(site.url).origin;
    const foreign = requested.filter((u) => !u.startsWith(origin) && !u.startsWith('data:'));
    assert.deepEqual(foreign, []);

    await page.setOfflineMode(true);
    for (const link of ['?size=9x12&seed=8', '?size=24x32&seed=1', '']) {
      await page.goto(site.url + link);
      await ready(page);
      assert.ok(await canvasBox(page, GREEN), `offline ${link}: the maze is drawn`);
    }
    assert.equal(await mazeName(page), '24x32, seed ' + (await page.evaluate(
      () => new URL(location.href).searchParams.get('seed'))));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('has a manifest with a name, a start address and an icon of its own origin', async () => {
    const { page, context } = await openPage(browser, site.url);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const response = await fetch(link.href);
      return { type: response.headers.get('content-type'), json: await response.json() };
    });
    assert.match(manifest.type, /manifest\+json/);
    assert.equal(manifest.json.name, 'Tressaline');
    assert.equal(manifest.json.display, 'standalone');
    assert.equal(manifest.json.start_url, './');
    const icon = manifest.json.icons[0];
    const svg = await page.evaluate(async (src) => (await fetch(src)).text(), icon.src);
    assert.match(svg, /^<svg [^>]*viewBox="0 0 32 32"/);
    await context.close();
  });
});
