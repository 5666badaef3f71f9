// The menu bar from the menu resource with its ARIA roles, its check marks from the update
// handlers, the menus from the keyboard (Alt and the letter, arrows, Enter, Escape), the
// mouse and touch; the accelerators as keys; the message boxes and the About box as modal
// dialogs with the resource texts.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launch, mazeName, openPage, query, settle, startSite } from './support.mjs';

let browser, site;
before(async () => {
  site = await startSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

async function alt(page, letter) {
  await page.keyboard.down('Alt');
  await page.keyboard.press(letter);
  await page.keyboard.up('Alt');
}

async function ctrl(page, letter) {
  await page.keyboard.down('Control');
  await page.keyboard.press(letter);
  await page.keyboard.up('Control');
}

// The popups as shown: title, whether open, and each item's text, role, check and state.
async function menus(page) {
  return page.$$eval('.menubar > .menu', (all) => all.map((m) => {
    const title = m.querySelector('.menu-title');
    const popup = m.querySelector('.menu-popup');
    return {
      title: title.textContent,
      role: title.getAttribute('role'),
      underlined: title.querySelector('u')?.textContent ?? '',
      open: !popup.hidden && title.getAttribute('aria-expanded') === 'true',
      items: [...popup.children].map((el) => el.getAttribute('role') === 'separator' ? '-' : [
        el.querySelector('.label').textContent,
        el.querySelector('.shortcut').textContent,
        el.getAttribute('role'),
        el.getAttribute('aria-checked'),
        el.querySelector('.check').textContent,
      ].join('|')),
    };
  }));
}

async function focused(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    return e.classList.contains('view') ? 'view' : (e.textContent || e.tagName).trim();
  });
}

async function openDialog(page) {
  return page.evaluate(() => {
    const d = document.querySelector('dialog[open]');
    if (!d) return null;
    return {
      caption: d.querySelector('.caption').textContent,
      lines: [...d.querySelectorAll('.body .text, .body .static')].map((t) => t.innerText),
      images: [...d.querySelectorAll('img')].map((i) => i.src.slice(0, 22)),
      buttons: [...d.querySelectorAll('button')].map((b) => b.textContent),
      focused: document.activeElement.textContent,
      labelled: document.getElementById(d.getAttribute('aria-labelledby'))?.textContent,
    };
  });
}

describe('menus, keys and dialogs', () => {
  it('the menu bar is the menu resource, with ARIA menu roles and no Exit or Print Setup', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=24x32&seed=1');
    assert.equal(await page.$eval('.menubar', (m) => m.getAttribute('role')), 'menubar');
    const shown = await menus(page);
    assert.deepEqual(shown.map((m) => [m.title, m.role, m.underlined]),
                     [['File', 'menuitem', 'F'], ['Size', 'menuitem', 'S'],
                      ['Maze', 'menuitem', 'M'], ['Help', 'menuitem', 'H']]);
    assert.deepEqual(shown[0].items, ['New|Ctrl+N|menuitem||', '-', 'Print...|Ctrl+P|menuitem||',
                                      'Print Preview||menuitem||']);
    assert.deepEqual(await page.$$eval('.menu-popup', (p) => p.map((e) => e.getAttribute('role'))),
                     ['menu', 'menu', 'menu', 'menu']);
    assert.equal(await page.$eval('[data-command="57600"]', (e) => e.getAttribute('aria-keyshortcuts')),
                 'Control+N');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('Alt and a letter open a popup whose check mark comes from the update handlers', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=24x32&seed=1');
    await alt(page, 's');
    let shown = await menus(page);
    assert.equal(shown[1].open, true);
    assert.deepEqual(shown[1].items, [
      '6x8||menuitemcheckbox|false|', '9x12||menuitemcheckbox|false|',
      '12x16||menuitemcheckbox|false|', '15x20||menuitemcheckbox|false|',
      '18x24||menuitemcheckbox|false|', '21x28||menuitemcheckbox|false|',
      '24x32||menuitemcheckbox|true|\u2713']);
    assert.equal(await focused(page), '6x8');
    // Down twice and Enter: 12x16, an empty grid, in the address and kept.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(page), '12x16');
    await page.keyboard.press('Enter');
    await settle(page);
    assert.equal((await menus(page))[1].open, false);
    assert.equal(await focused(page), 'view');
    assert.equal(await mazeName(page), '12x16, empty');
    assert.deepEqual(await query(page), { size: '12x16' });
    assert.equal(await page.evaluate(() => localStorage.getItem('tressaline.lastSize')), '12x16');
    // The mark follows; Up from the first item wraps to the last.
    await alt(page, 's');
    shown = await menus(page);
    assert.equal(shown[1].items[2], '12x16||menuitemcheckbox|true|\u2713');
    assert.equal(shown[1].items[6], '24x32||menuitemcheckbox|false|');
    await page.keyboard.press('ArrowUp');
    assert.equal(await focused(page), '24x32');
    // Right goes on to the Maze popup, Enter generates: a new seed in the address.
    await page.keyboard.press('ArrowRight');
    shown = await menus(page);
    assert.deepEqual(shown.map((m) => m.open), [false, false, true, false]);
    assert.equal(await focused(page), 'Generate');
    await page.keyboard.press('Enter');
    await settle(page);
    const q = await query(page);
    assert.equal(q.size, '12x16');
    assert.match(q.seed, /^\d+$/);
    assert.equal(await mazeName(page), `12x16, seed ${q.seed}`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('Escape closes the popup, then leaves the menu bar; Alt alone enters and leaves it', async () => {
    const { page, context } = await openPage(browser, site.url, '?size=9x12&seed=1');
    await page.focus('canvas.view');
    await alt(page, 'h');
    assert.equal(await focused(page), 'Instructions');
    await page.keyboard.press('Escape');
    assert.deepEqual((await menus(page)).map((m) => m.open), [false, false, false, false]);
    assert.equal(await focused(page), 'Help');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await focused(page), 'Maze');
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), 'view');
    await page.keyboard.press('Alt');
    assert.equal(await focused(page), 'File');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(page), 'NewCtrl+N');
    await page.keyboard.press('Alt');
    assert.equal(await focused(page), 'view');
    assert.deepEqual((await menus(page)).map((m) => m.open), [false, false, false, false]);
    // A letter in an open popup chooses its item: Alt+M, then G.
    await alt(page, 'm');
    await page.keyboard.press('g');
    await settle(page);
    assert.notEqual((await query(page)).seed, '1');
    await context.close();
  });

  it('the mouse and touch open popups and choose items', async () => {
    const { page, context } = await openPage(browser, site.url, '?size=9x12&seed=1');
    await page.click('#menu-title-0');
    assert.equal((await menus(page))[0].open, true);
    await page.click('[data-command="57600"]');  // File > New
    await settle(page);
    assert.equal(await mazeName(page), '9x12, empty');
    // A click outside closes an open popup and chooses nothing.
    await page.click('#menu-title-1');
    assert.equal((await menus(page))[1].open, true);
    await page.mouse.click(400, 400);
    assert.equal((await menus(page))[1].open, false);
    assert.equal(await mazeName(page), '9x12, empty');
    await context.close();

    const phone = await openPage(browser, site.url, '?size=9x12&seed=1',
                                 { viewport: [390, 700], touch: true });
    const box = async (sel) => {
      const b = await (await phone.page.$(sel)).boundingBox();
      return [b.x + b.width / 2, b.y + b.height / 2];
    };
    await phone.page.touchscreen.tap(...(await box('#menu-title-3')));
    assert.equal((await menus(phone.page))[3].open, true);
    await phone.page.touchscreen.tap(...(await box('[data-command="32786"]')));
    assert.equal((await openDialog(phone.page))?.caption, 'Tressaline 1.0 Instructions');
    await phone.context.close();
  });

  it('the accelerators are keys: the program keeps those it handles, the browser the others', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=9x12&seed=1');
    const press = (key, ctrlKey, shiftKey = false, code = '') => page.evaluate((k, c, s, cd) => {
      const e = new KeyboardEvent('keydown', { key: k, code: cd, ctrlKey: c, shiftKey: s,
                                               bubbles: true, cancelable: true });
      document.body.dispatchEvent(e);
      return e.defaultPrevented;
    }, key, ctrlKey, shiftKey, code);
    assert.equal(await press('n', true, false, 'KeyN'), true);  // File > New
    await settle(page);
    assert.equal(await mazeName(page), '9x12, empty');
    for (const [key, c, s, code] of [['s', true, false, 'KeyS'], ['c', true, false, 'KeyC'],
                                     ['v', true, false, 'KeyV'], ['z', true, false, 'KeyZ'],
                                     ['F6', false, false, 'F6'], ['Insert', false, true, 'Insert'],
                                     ['n', false, false, 'KeyN']]) {
      assert.equal(await press(key, c, s, code), false, `${key} stays the browser's`);
    }
    assert.equal(await mazeName(page), '9x12, empty');
    // Ctrl+O asks for a file, which the page has none of: nothing changes.
    await page.keyboard.press('Escape');
    assert.equal(await press('o', true, false, 'KeyO'), true);
    assert.equal(await mazeName(page), '9x12, empty');
    // Ctrl+N from the real keyboard.
    await alt(page, 'm');
    await page.keyboard.press('Enter');
    await settle(page);
    assert.match(await mazeName(page), /seed/);
    await ctrl(page, 'n');
    await settle(page);
    assert.equal(await mazeName(page), '9x12, empty');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('Help > Instructions and Price are modal boxes with one OK button', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=9x12&seed=1');
    await alt(page, 'h');
    await page.keyboard.press('Enter');
    let box = await openDialog(page);
    assert.deepEqual(box, {
      caption: 'Tressaline 1.0 Instructions',
      lines: ['This is a maze-drawing program.\nUse the Size menu to set the difficulty.\n' +
              'Click on Maze-Generate to make a maze.\nResize the window for a bigger view.'],
      images: [],
      buttons: ['OK'],
      focused: 'OK',
      labelled: 'Tressaline 1.0 Instructions',
    });
    // While it is open the program takes no keys and no clicks.
    await ctrl(page, 'n');
    await alt(page, 's');
    assert.equal(await mazeName(page), '9x12, seed 1');
    assert.deepEqual((await menus(page)).map((m) => m.open), [false, false, false, false]);
    await page.keyboard.press('Escape');
    assert.equal(await openDialog(page), null);
    assert.equal(await focused(page), 'view');

    await page.click('#menu-title-3');
    await page.click('[data-command="32785"]');
    box = await openDialog(page);
    assert.equal(box.caption, 'Tressaline 1.0 Price');
    assert.equal(box.lines.length, 1);
    assert.match(box.lines[0], /^If you like this program, please send .+ to .+ at\n.+$/);
    await page.keyboard.press('Enter');
    assert.equal(await openDialog(page), null);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('Help > About is the About dialog of the template, its icon and its texts', async () => {
    const { page, errors, context } = await openPage(browser, site.url, '?size=9x12&seed=1');
    await alt(page, 'h');
    await page.keyboard.press('a');
    const box = await openDialog(page);
    assert.equal(box.caption, 'About Tressaline');
    assert.equal(box.lines[0], 'Tressaline Version 1.0');
    assert.match(box.lines[1], /^Copyright \(C\) \d{4} .+\nhttps?:\/\/\S+$/);
    assert.deepEqual(box.images, ['data:image/png;base64,']);
    assert.deepEqual(box.buttons, ['OK']);
    assert.equal(box.focused, 'OK');
    // The template's places, in dialog units of 1.75 pixels: OK at (178, 7), 32 x 14.
    const ok = await page.$eval('dialog[open] button', (b) => [b.offsetLeft, b.offsetTop,
                                                                b.offsetWidth, b.offsetHeight]);
    assert.deepEqual(ok, [Math.round(178 * 1.75), Math.round(7 * 1.75), 56, Math.round(14 * 1.75)]);
    await page.keyboard.press('Enter');
    assert.equal(await openDialog(page), null);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
