// Playing the maze on the page: keys along the solver's way finish it; walls, and turns
// inside a crossing, stop the marker; a drag with the mouse or a finger leads it and a tap
// on the trail goes back; undo; the finish box and the best kept in local storage; the way
// shown; what a screen reader is told; a new maze, a new size and a resize end the game;
// each move draws only the cells it changed, exactly as a whole repaint would, in a small
// share of a whole repaint's time.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { canvasBox, launch, openPage, settle, startSite } from './support.mjs';

let browser, site;
before(async () => {
  site = await startSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

// The maze most tests play: 9x12 of seed 5 at 900 x 700, seven pixels a unit. Its way runs
// over the crossing in row 2, column 8 and later back beneath it.
const MAZE = '?size=9x12&seed=5';
const BEST_KEY = 'tressaline.best.9x12.5';
const ARROWS = { E: 'ArrowRight', N: 'ArrowUp', W: 'ArrowLeft', S: 'ArrowDown' };
const LETTERS = { E: 'd', N: 'w', W: 'a', S: 's' };
const DIRECTION = { east: 'E', north: 'N', west: 'W', south: 'S' };
const STEP = { E: [1, 0], N: [0, -1], W: [-1, 0], S: [0, 1] };
const OPPOSITE = { E: 'W', N: 'S', W: 'E', S: 'N' };
// The page's colours of a game (view/PlayPainter.h).
const TRAIL = [70, 140, 255];
const TRAIL_UNDER = [130, 175, 250];
const WAY = [220, 20, 20];

const state = (page) => page.evaluate(() => window.tressaline.play.state);
const status = (page) => page.$eval('#play-status', (e) => e.textContent.trim());
const command = (page, id) =>
  page.evaluate((n) => window.tressaline.host.call('tressaline_web_command', n, 0), id);
const ID_MAZE_GENERATE = 32776;
const ID_SIZE_12X16 = 32779;
const NAME = { E: 'east', N: 'north', W: 'west', S: 'south' };

// A picture of the page for a look, when TRESSALINE_PICTURES names a folder for them.
async function snapshot(page, name) {
  if (process.env.TRESSALINE_PICTURES) {
    await page.screenshot({ path: join(process.env.TRESSALINE_PICTURES, name + '.png') });
  }
}

async function play(browser, query = MAZE, options = {}) {
  const opened = await openPage(browser, site.url, query, { viewport: [900, 700], ...options });
  await opened.page.keyboard.press('p');
  await settle(opened.page);
  return opened;
}

// The solver's way as letters, read while it is shown; the game then starts again, so that
// it counts.
async function wayOf(page) {
  await page.keyboard.press('h');
  const way = (await state(page)).way;
  assert.match(way, /^[ENWS]+$/);
  await page.keyboard.press('p');
  await settle(page);
  return way;
}

// The canvas's pixels, to compare whole.
async function pixels(page) {
  return page.$eval('canvas.view', (c) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let hash = 0;
    for (let i = 0; i < d.length; i += 4) {
      hash = (Math.imul(hash, 31) + ((d[i] << 16) | (d[i + 1] << 8) | d[i + 2])) | 0;
    }
    return { hash, width: c.width, height: c.height };
  });
}

// The pixels at which the canvas as drawn move by move differs from a whole repaint of the
// same game, drawn right away (at most ten of them, and how many in all).
async function differFromWholeRepaint(page) {
  return page.evaluate(() => {
    const c = document.querySelector('canvas.view');
    const ctx = c.getContext('2d');
    const moved = ctx.getImageData(0, 0, c.width, c.height).data;
    window.tressaline.module._tressaline_web_paint();
    const whole = ctx.getImageData(0, 0, c.width, c.height).data;
    const differ = [];
    let count = 0;
    for (let i = 0; i < moved.length; i += 4) {
      if (moved[i] !== whole[i] || moved[i + 1] !== whole[i + 1] || moved[i + 2] !== whole[i + 2]) {
        if (differ.length < 10) differ.push(`${(i / 4) % c.width},${Math.floor(i / 4 / c.width)}`);
        ++count;
      }
    }
    return { differ, count };
  });
}

async function pixelAt(page, x, y) {
  return page.$eval('canvas.view', (c, [px, py]) =>
    [...c.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3)], [x, y]);
}

// The page point (CSS pixels) of a client point of the canvas.
async function pagePoint(page, [x, y]) {
  const r = await page.$eval('canvas.view', (c) => {
    const b = c.getBoundingClientRect();
    return [b.left, b.top];
  });
  return [r[0] + x, r[1] + y];
}

describe('playing the maze', () => {
  it('keys along the way finish the maze: the finish box, the best kept, the live region', async () => {
    const { page, errors, context } = await play(browser);
    const first = await state(page);
    assert.deepEqual([first.row, first.col, first.moves, first.trail], [1, 1, 0, 1]);
    assert.equal(await status(page),
                 'Playing. The marker is at the entrance. Row 1, column 1, passage east and south.');
    const way = await wayOf(page);
    assert.equal(way.length, first.shortest);
    // Arrows for the first half, W, A, S, D for the rest.
    for (let i = 0; i < way.length; ++i) {
      await page.keyboard.press(i < way.length / 2 ? ARROWS[way[i]] : LETTERS[way[i]]);
    }
    await settle(page);
    const last = await state(page);
    assert.equal(last.finished, true);
    assert.deepEqual([last.row, last.col, last.moves], [9, 12, way.length]);
    assert.match(await status(page), new RegExp(`^Finished: ${way.length} moves in [0-9.]+ seconds\\. ` +
                                                `The shortest way takes ${way.length} moves\\.`));
    const box = await page.$eval('#finish-box', (d) => ({
      open: d.open,
      caption: d.querySelector('.caption').textContent,
      lines: [...d.querySelectorAll('.body p')].map((p) => p.textContent),
      buttons: [...d.querySelectorAll('button')].map((b) => b.textContent),
      focused: document.activeElement.textContent,
    }));
    assert.equal(box.open, true);
    assert.equal(box.caption, 'Finished');
    assert.match(box.lines[0], new RegExp(`^You found the way out in ${way.length} moves and 0:[0-9]{2}\\.[0-9]\\.$`));
    assert.equal(box.lines[1], `The shortest way takes ${way.length} moves.`);
    assert.equal(box.lines[2], 'Your best for this maze, kept in this browser.');
    assert.deepEqual(box.buttons, ['Play again', 'OK']);
    assert.equal(box.focused, 'OK');
    const kept = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), BEST_KEY));
    assert.equal(kept.moves, way.length);
    assert.ok(Number.isInteger(kept.ms) && kept.ms >= 0);
    // Moves after the finish go nowhere; the box closes with Escape.
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#finish-box', (d) => d.open).catch(() => false), false);
    await page.keyboard.press('ArrowUp');
    assert.equal((await state(page)).moves, way.length);
    assert.equal(await page.$eval('#play-undo', (b) => b.disabled), true);
    await snapshot(page, 'play-finished');

    // A longer walk next time: the box shows the best kept, which stays.
    await page.keyboard.press('p');
    await page.keyboard.press(ARROWS[way[0]]);
    await page.keyboard.press(ARROWS[OPPOSITE[way[0]]]);
    for (const d of way) await page.keyboard.press(ARROWS[d]);
    await page.waitForSelector('#finish-box[open]');
    const lines = await page.$$eval('#finish-box .body p', (ps) => ps.map((p) => p.textContent));
    assert.equal(lines[2], `Your best for this maze: ${way.length} moves in ` +
                           `${Math.floor(kept.ms / 60000)}:${(Math.floor(kept.ms / 100) % 600 / 10).toFixed(1).padStart(4, '0')}.`);
    assert.equal(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), BEST_KEY)).moves, way.length);
    // Play again starts a new game at the entrance.
    await page.click('#finish-box button');
    await settle(page);
    assert.deepEqual(await state(page).then((s) => [s.row, s.col, s.moves, s.finished]), [1, 1, 0, false]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Whatever the browser keeps under a maze's key that is no result is ignored, and the next
  // result takes its place.
  for (const garbage of ['garbage', '{"moves":-1,"ms":5}', '[35, 1000]', '{"moves":3.5,"ms":1}',
                         '{"moves":"3","ms":1}', 'null', '{"moves":1e400,"ms":1}', 'x'.repeat(5000)]) {
    it(`a kept best of ${JSON.stringify(garbage.slice(0, 24))} is ignored`, async () => {
      const { page, errors, context } = await openPage(browser, site.url, MAZE, {
        viewport: [900, 700],
        beforeLoad: (p) => p.evaluateOnNewDocument((k, v) => localStorage.setItem(k, v), BEST_KEY, garbage),
      });
      await page.keyboard.press('p');
      const way = await wayOf(page);
      for (const d of way) await page.keyboard.press(ARROWS[d]);
      await page.waitForSelector('#finish-box[open]');
      const lines = await page.$$eval('#finish-box .body p', (ps) => ps.map((p) => p.textContent));
      assert.equal(lines[2], 'Your best for this maze, kept in this browser.');
      assert.equal(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), BEST_KEY)).moves, way.length);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('shows the way in red, and a result with the way shown is no best', async () => {
    const { page, errors, context } = await play(browser);
    assert.equal(await canvasBox(page, WAY), null);
    await page.click('#play-way');
    await settle(page);
    const s = await state(page);
    assert.equal(s.wayShown, true);
    assert.equal(await page.$eval('#play-way', (b) => [b.textContent, b.getAttribute('aria-pressed')].join('|')),
                 'Hide the way|true');
    assert.match(await status(page), /^The way is shown: east, south, east 7, south, east 2, north, /);
    // The way from the entrance to the exit: its red spans the maze.
    const box = await canvasBox(page, WAY);
    const maze = await canvasBox(page, [128, 255, 128]);
    assert.ok(box && box.left - maze.left < 70 && maze.right - box.right < 70 &&
              box.top - maze.top < 70 && box.bottom === maze.bottom, JSON.stringify({ box, maze }));
    await snapshot(page, 'play-way');
    await page.keyboard.press('h');
    await settle(page);
    assert.equal(await canvasBox(page, WAY), null);
    assert.equal(await status(page), 'The way is hidden.');
    for (const d of s.way) await page.keyboard.press(ARROWS[d]);
    await page.waitForSelector('#finish-box[open]');
    const lines = await page.$$eval('#finish-box .body p', (ps) => ps.map((p) => p.textContent));
    assert.equal(lines[2], 'The way was shown, so this result is not kept as a best.');
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), BEST_KEY), null);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a key into a wall moves nothing and shows a short cue', async () => {
    const { page, errors, context } = await play(browser);
    const before = await state(page);
    const canvas = await pixels(page);
    const blocked = ['north', 'west'].filter((d) => !before.ways.includes(d));
    assert.deepEqual(blocked, ['north', 'west'], 'the entrance opens only to the north of the maze');
    for (const d of blocked) {
      await page.keyboard.press(ARROWS[DIRECTION[d]]);
      const after = await state(page);
      assert.deepEqual([after.row, after.col, after.moves, after.trail], [1, 1, 0, 1]);
      assert.equal(await status(page), `A wall: no way ${d}.`);
      const cue = await page.$eval('.play-bump', (b) => ({ hidden: b.hidden, direction: b.dataset.direction }));
      assert.deepEqual(cue, { hidden: false, direction: d });
    }
    // The canvas itself is as it was, and the cue goes.
    assert.deepEqual(await pixels(page), canvas);
    await page.waitForSelector('.play-bump[hidden]', { timeout: 2000 });
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Every crossing on the way, walked over east-west and beneath north-south: a turn inside
  // it is stopped by its walls, and straight on goes across. Beneath, the trail shows north
  // and south of the arch and not on it.
  it('a crossing is passed straight both ways and cannot be turned in', async () => {
    const { page, errors, context } = await play(browser);
    const way = await wayOf(page);
    const layers = new Set();
    for (const d of way) {
      await page.keyboard.press(ARROWS[d]);
      const s = await state(page);
      if (!s.layer) continue;
      layers.add(s.layer);
      assert.equal(s.layer, d === 'E' || d === 'W' ? 'over' : 'under');
      assert.deepEqual(s.ways, s.layer === 'over' ? ['east', 'west'] : ['north', 'south']);
      assert.match(await status(page), new RegExp(`^Row ${s.row}, column ${s.col}, ` +
        (s.layer === 'over' ? 'over a crossing, passage east and west' : 'beneath a crossing, passage north and south')));
      for (const turn of s.layer === 'over' ? ['N', 'S'] : ['E', 'W']) {
        await page.keyboard.press(ARROWS[turn]);
        const t = await state(page);
        assert.deepEqual([t.row, t.col, t.layer, t.moves], [s.row, s.col, s.layer, s.moves]);
      }
      if (s.layer === 'under') {
        // One more step on, the marker is out of the crossing: the trail beneath it shows
        // above the arch, the arch's top stays the arch's.
        const [left, top, side] = s.cell;
        const u = side / 10;
        await page.keyboard.press(ARROWS[d]);
        assert.deepEqual(await pixelAt(page, left + 5 * u, top + 1), TRAIL_UNDER);
        assert.notDeepEqual(await pixelAt(page, left + 5 * u, top + 3 * u), TRAIL_UNDER);
        await page.keyboard.press(ARROWS[OPPOSITE[d]]);
      }
    }
    assert.deepEqual([...layers].sort(), ['over', 'under']);
    assert.equal((await state(page)).finished, true);
    await snapshot(page, 'play-crossings');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('Backspace, the Undo button and a step back along the trail take the last step back', async () => {
    const { page, errors, context } = await play(browser);
    const way = await wayOf(page);
    for (const d of way.slice(0, 4)) await page.keyboard.press(ARROWS[d]);
    const at4 = await state(page);
    assert.equal(at4.trail, 5);
    await page.keyboard.press('Backspace');
    let s = await state(page);
    assert.deepEqual([s.trail, s.moves], [4, 5]);
    await page.keyboard.press(ARROWS[OPPOSITE[way[2]]]);  // back along the trail
    s = await state(page);
    assert.deepEqual([s.trail, s.moves], [3, 6]);
    await page.click('#play-undo');
    s = await state(page);
    assert.deepEqual([s.trail, s.moves, s.row, s.col], [2, 7, 1, 2]);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');  // at the entrance: nothing more to take back
    s = await state(page);
    assert.deepEqual([s.trail, s.moves, s.row, s.col], [1, 8, 1, 1]);
    assert.equal(await page.$eval('#play-undo', (b) => b.disabled), true);
    assert.equal(await status(page), 'Row 1, column 1, passage east and south.');
    // No trail is left on the canvas beyond the entrance's cell.
    const trail = await canvasBox(page, TRAIL);
    assert.ok(trail && trail.bottom - trail.top <= s.cell[2] && trail.right - trail.left <= s.cell[2]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a drag from the marker leads it along the passages, stops at a wall, and a tap goes back', async () => {
    const { page, errors, context } = await play(browser);
    const s0 = await state(page);
    const side = s0.cell[2];
    const [mx, my] = await pagePoint(page, s0.marker);
    const centreOf = async (s) => pagePoint(page, [s.cell[0] + side / 2, s.cell[1] + side / 2]);
    // East along the top row, cell by cell, as far as the passage goes: the marker follows.
    await page.mouse.move(mx, my);
    await page.mouse.down();
    const way = (await page.evaluate(() => {
      const p = window.tressaline.play;
      p.toggleWay();
      const w = p.state.way;
      p.toggleWay();
      return w;
    }));
    // Along the way for six cells, round its turns: the marker follows cell by cell.
    let s = s0;
    for (let n = 0; n < 6; ++n) {
      const [dx, dy] = STEP[way[n]];
      const [cx, cy] = await centreOf(s);
      await page.mouse.move(cx + dx * side, cy + dy * side, { steps: 4 });
      s = await state(page);
      assert.equal(s.trail, n + 2, `drag step ${n}`);
    }
    // Across a wall: the pointer goes on, the marker stays.
    const wall = ['E', 'N', 'W', 'S'].find((d) => !s.ways.includes(NAME[d]) &&
      s.row + STEP[d][1] >= 1 && s.row + STEP[d][1] <= 9 && s.col + STEP[d][0] >= 1 &&
      s.col + STEP[d][0] <= 12);
    assert.ok(wall, 'a wall to drag across');
    const [cx, cy] = await centreOf(s);
    await page.mouse.move(cx + STEP[wall][0] * side, cy + STEP[wall][1] * side, { steps: 4 });
    const stopped = await state(page);
    assert.deepEqual([stopped.row, stopped.col, stopped.trail], [s.row, s.col, s.trail]);
    assert.match(await status(page), /^A wall: no way /);
    await page.mouse.up();
    // A tap on the entrance's cell goes back to it.
    const [ex, ey] = await pagePoint(page, [s0.cell[0] + side / 2, s0.cell[1] + side / 4]);
    await page.mouse.click(ex, ey);
    const back = await state(page);
    assert.deepEqual([back.row, back.col, back.trail], [1, 1, 1]);
    // A press away from the marker and the trail drags nothing.
    await page.mouse.move(ex + 4 * side, ey + 4 * side);
    await page.mouse.down();
    await page.mouse.move(ex + 5 * side, ey + 4 * side, { steps: 3 });
    await page.mouse.up();
    assert.equal((await state(page)).trail, 1);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Cells of 20 pixels: the cell before the marker's lies within a finger's reach of it.
  it('on small cells a tap beside the marker goes back, and a drag from there leads it', async () => {
    const { page, errors, context } = await play(browser, '?size=24x32&seed=7');
    const way = await wayOf(page);
    for (const d of way.slice(0, 3)) await page.keyboard.press(ARROWS[d]);
    const s3 = await state(page);
    assert.equal(s3.cell[2], 20);
    // The centre of the cell one step back along the way.
    const [bx, by] = STEP[OPPOSITE[way[2]]];
    const back = [s3.cell[0] + 10 + 20 * bx, s3.cell[1] + 10 + 20 * by];
    const [px, py] = await pagePoint(page, back);
    await page.mouse.click(px, py);
    let s = await state(page);
    assert.deepEqual([s.trail, s.row, s.col], [3, s3.row + by, s3.col + bx]);
    // A press in the cell just left, beside the marker and off the trail now, starts a drag:
    // two cells on along the way take the marker there.
    const [nx, ny] = STEP[way[2]];
    const [qx, qy] = await pagePoint(page, [back[0] + 20 * nx, back[1] + 20 * ny]);
    await page.mouse.move(qx, qy);
    await page.mouse.down();
    const [fx, fy] = STEP[way[3]];
    await page.mouse.move(qx + 20 * fx, qy + 20 * fy, { steps: 6 });
    await page.mouse.up();
    s = await state(page);
    assert.equal(s.trail, 5, JSON.stringify(s));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a finger drags the marker as the mouse does', async () => {
    const { page, errors, context } = await play(browser, MAZE, { touch: true });
    const s0 = await state(page);
    const side = s0.cell[2];
    const [mx, my] = await pagePoint(page, s0.marker);
    await page.touchscreen.touchStart(mx, my);
    await page.touchscreen.touchMove(mx + side / 2, my);
    await page.touchscreen.touchMove(mx + side, my);
    await page.touchscreen.touchEnd();
    const s = await state(page);
    assert.deepEqual([s.row, s.col, s.trail], [1, 2, 2]);
    assert.equal(await page.$eval('canvas.view', (c) => getComputedStyle(c).touchAction), 'none');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a new maze, a new size, File > New and a resize end the game; so does Escape', async () => {
    const { page, errors, context } = await play(browser);
    const way = await wayOf(page);
    const ended = async (why) => {
      await settle(page);
      assert.equal(await state(page), null);
      assert.equal(await status(page), why);
      assert.equal(await canvasBox(page, TRAIL), null, 'the trail is gone');
      assert.equal(await page.$eval('#play-undo', (b) => b.disabled), true);
      assert.equal(await page.$eval('#play-way', (b) => b.disabled), true);
      assert.equal(await page.$eval('#play-moves', (m) => m.textContent), '');
      // A key moves nothing now.
      await page.keyboard.press('ArrowRight');
      assert.equal(await state(page), null);
    };
    const walk = async () => {
      await page.keyboard.press('p');
      for (const d of way.slice(0, 3)) await page.keyboard.press(ARROWS[d]);
      await settle(page);
      assert.ok(await canvasBox(page, TRAIL));
    };
    await walk();
    // Maze > Generate from the keyboard.
    await page.keyboard.down('Alt');
    await page.keyboard.press('m');
    await page.keyboard.up('Alt');
    await page.keyboard.press('Enter');
    await ended('The game has ended: the maze changed.');
    // Play goes on on the new maze, which has a way of its own.
    await page.keyboard.press('p');
    assert.equal((await state(page)).trail, 1);
    await command(page, ID_SIZE_12X16);
    await ended('The game has ended: the maze changed.');
    await command(page, ID_MAZE_GENERATE);
    await page.keyboard.press('p');
    await page.keyboard.press('Escape');
    await ended('The game has ended.');
    await page.keyboard.press('p');
    await page.setViewport({ width: 880, height: 700 });
    await ended('The game has ended: the window changed size.');
    // An empty grid has nothing to play.
    await page.keyboard.down('Control');
    await page.keyboard.press('n');
    await page.keyboard.up('Control');
    await page.keyboard.press('p');
    assert.equal(await state(page), null);
    assert.equal(await status(page), 'There is no maze to play. Make one with Maze, Generate.');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a link to another maze opens it with no game on', async () => {
    const { page, errors, context } = await play(browser);
    await page.keyboard.press('ArrowRight');
    await page.goto(site.url + '?size=12x16&seed=9');
    await page.waitForFunction(() => window.tressalineReady === true);
    await settle(page);
    assert.equal(await state(page), null);
    assert.equal(await canvasBox(page, TRAIL), null);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('Play is a button beside the menu bar with its key, and the canvas says what it shows', async () => {
    const { page, errors, context } = await openPage(browser, site.url, MAZE, { viewport: [900, 700] });
    const bar = await page.$eval('.play-bar', (b) => ({
      role: b.getAttribute('role'),
      label: b.getAttribute('aria-label'),
      buttons: [...b.querySelectorAll('button')].map((x) =>
        [x.textContent, x.getAttribute('aria-keyshortcuts'), x.disabled].join('|')),
      inMenuRow: b.parentElement.classList.contains('menu-row'),
    }));
    assert.deepEqual(bar, {
      role: 'group', label: 'Play the maze', inMenuRow: true,
      buttons: ['Play|P|false', 'Undo|Backspace|true', 'Show the way|H|true'],
    });
    assert.equal(await page.$eval('#play-status', (s) => s.getAttribute('role')), 'status');
    assert.equal(await page.$eval('canvas.view', (c) => c.getAttribute('aria-label')), 'The maze');
    // From the keyboard alone: Tab to Play, Enter.
    await page.focus('#play-start');
    await page.keyboard.press('Enter');
    await settle(page);
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('view')), true);
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.$eval('canvas.view', (c) => c.getAttribute('aria-label')),
                 'The maze, being played: Row 1, column 2, passage south and west.');
    assert.equal(await page.$eval('#play-moves', (m) => m.textContent), '1 move');
    await snapshot(page, 'play-start');
    assert.deepEqual(errors, []);
    await context.close();
  });
  it('on a phone the play commands take a line of their own under the menu bar', async () => {
    const { page, errors, context } = await openPage(browser, site.url, MAZE,
                                                     { viewport: [360, 640], touch: true });
    const shown = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect();
      const row = box(document.querySelector('.menu-row'));
      return {
        row: [row.height, Math.round(box(document.querySelector('canvas.view')).top)],
        buttons: [...document.querySelectorAll('.play-bar button')].map((b) => {
          const r = box(b);
          return r.left >= 0 && r.right <= innerWidth && r.top >= 39 && r.bottom <= row.bottom;
        }),
      };
    });
    assert.deepEqual(shown, { row: [79, 79], buttons: [true, true, true] });
    // Play by touch: a tap on Play.
    await page.tap('#play-start');
    assert.equal((await state(page)).trail, 1);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('drawing a move', () => {
  // Moves of every kind, drawn cell by cell, against a whole repaint of the same game: the
  // same pixels, at a whole device pixel ratio and at a fractional one.
  for (const dpr of [1, 1.5]) {
    it(`each move draws only its cells, exactly as a whole repaint (ratio ${dpr})`, async () => {
      const { page, errors, context } = await play(browser, MAZE, { dpr });
      const way = await wayOf(page);
      const counts = () => page.evaluate(() => [window.tressaline.host.paintCount, window.tressaline.host.overCount]);
      const [paints, overs] = await counts();
      for (let i = 0; i < way.length - 1; ++i) {
        await page.keyboard.press(ARROWS[way[i]]);
        if (i % 4 === 3) {
          await page.keyboard.press('Backspace');
          await page.keyboard.press(ARROWS[way[i]]);
          const s = await state(page);
          const wall = ['E', 'N', 'W', 'S'].find((d) => !s.ways.includes(NAME[d]));
          if (wall) await page.keyboard.press(ARROWS[wall]);
        }
      }
      await page.keyboard.press('h');  // the way shown: drawn whole once, then move by move
      await settle(page);
      await page.keyboard.press('Backspace');
      await page.keyboard.press(ARROWS[way[way.length - 2]]);
      const [paintsAfter, oversAfter] = await counts();
      assert.equal(paintsAfter, paints + 1, 'one whole paint, for the way');
      assert.ok(oversAfter - overs >= way.length, `${oversAfter - overs} moves drawn alone`);
      const { differ, count } = await differFromWholeRepaint(page);
      assert.deepEqual(differ, [], `${count} pixels differ`);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  // At 1920 x 1080 on a 24x32 maze: a move's drawing (a step on or back, the program's work
  // and the canvas's, read back so that the canvas has really drawn) against a whole repaint
  // of the game, from the browser's performance marks. Each round is a whole repaint and
  // then twenty moves; the first move after a repaint also pays for the browser's making
  // the kept picture, which it puts off until it is first drawn from, so that the mean of
  // the moves is given beside their median.
  it('a move takes at most a tenth of a whole repaint at 1920x1080 on 24x32', async () => {
    const { page, errors, context } = await play(browser, '?size=24x32&seed=7', { viewport: [1920, 1080] });
    const way = await wayOf(page);
    const half = Math.floor(way.length / 2);
    for (const d of way.slice(0, half)) await page.keyboard.press(ARROWS[d]);
    const dirs = { E: 0, N: 1, W: 2, S: 3 };
    const times = await page.evaluate((on, back, rounds) => {
      const { host, module, play } = window.tressaline;
      const ctx = host.canvas.getContext('2d');
      const flush = () => ctx.getImageData(0, 0, 1, 1);
      const timed = (name, f) => {
        performance.mark(name + '-from');
        f();
        flush();
        performance.mark(name + '-to');
        return performance.measure(name, name + '-from', name + '-to').duration;
      };
      module._tressaline_web_paint();
      flush();
      const move = [];
      const whole = [];
      for (let i = 0; i < rounds; ++i) {
        whole.push(timed('test-repaint', () => module._tressaline_web_paint()));
        for (let k = 0; k < 10; ++k) {
          move.push(timed('test-move', () => play.move(on)));
          move.push(timed('test-move', () => play.move(back)));
        }
      }
      const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
      return {
        move: median(move), meanMove: move.reduce((a, b) => a + b, 0) / move.length,
        whole: median(whole), moves: move.length, repaints: whole.length,
        overs: host.overCount,
      };
    }, dirs[way[half]], dirs[OPPOSITE[way[half]]], 15);
    const ratio = times.move / times.whole;
    console.log(`move at 1920x1080 on 24x32: median ${times.move.toFixed(3)} ms (mean ` +
                `${times.meanMove.toFixed(3)} ms) of ${times.moves}, whole repaint median ` +
                `${times.whole.toFixed(3)} ms of ${times.repaints}: ratio ${ratio.toFixed(3)}, ` +
                `of the means ${(times.meanMove / times.whole).toFixed(3)}`);
    assert.ok(times.overs >= times.moves);
    assert.ok(ratio <= 0.1, `ratio ${ratio}`);
    assert.deepEqual((await differFromWholeRepaint(page)).differ, []);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
