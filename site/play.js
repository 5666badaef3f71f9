// Playing the maze shown: Play (P) puts a marker at the entrance; the arrow keys and W, A,
// S, D move it along the passages, Backspace takes the last step back, H shows the way
// through and Escape ends the game. A drag from the marker leads it cell by cell, a tap on
// the trail goes back to it. The rules and the drawing are the program's (tressaline_play_*
// in site/WebMain.cpp); this script takes the keys and the pointer, tells a screen reader
// where the marker is, shows the finish box and keeps the best result of each maze in the
// browser's local storage.
'use strict';

(function (global) {
  // Directions as the program numbers them.
  const EAST = 0;
  const NORTH = 1;
  const WEST = 2;
  const SOUTH = 3;
  const DIRECTION_NAMES = ['east', 'north', 'west', 'south'];
  const KEYS = {
    ArrowRight: EAST, ArrowUp: NORTH, ArrowLeft: WEST, ArrowDown: SOUTH,
    d: EAST, w: NORTH, a: WEST, s: SOUTH,
  };
  // Where the best result of a maze is kept: this and "ROWSxCOLS.SEED".
  const BEST_PREFIX = 'tressaline.best.';
  // A tap moves the pointer less than this, in CSS pixels.
  const TAP_SLOP = 10;

  function plural(n, one, many) {
    return n + ' ' + (n === 1 ? one : many);
  }

  // "north", "north and east", "north, east and south".
  function list(words) {
    if (words.length < 2) return words.join('');
    return words.slice(0, -1).join(', ') + ' and ' + words[words.length - 1];
  }

  // 37412 ms as "0:37.4"; in words "37.4 seconds".
  function clock(ms) {
    const tenths = Math.floor(ms / 100);
    const minutes = Math.floor(tenths / 600);
    const seconds = (tenths % 600) / 10;
    return minutes + ':' + (seconds < 10 ? '0' : '') + seconds.toFixed(1);
  }
  function clockWords(ms) {
    const tenths = Math.floor(ms / 100);
    const minutes = Math.floor(tenths / 600);
    const seconds = ((tenths % 600) / 10).toFixed(1);
    return (minutes > 0 ? plural(minutes, 'minute', 'minutes') + ' ' : '') + seconds + ' seconds';
  }

  // Where the marker is, as a screen reader says it.
  function placeText(state) {
    const layer = state.layer === 'under' ? ', beneath a crossing'
      : state.layer === 'over' ? ', over a crossing' : '';
    const ways = state.ways.length ? ', passage ' + list(state.ways) : ', no way on';
    return 'Row ' + state.row + ', column ' + state.col + layer + ways + '.';
  }

  // The way as runs of moves: "east 3, south 2, east".
  function wayText(letters) {
    const names = { E: 'east', N: 'north', W: 'west', S: 'south' };
    const runs = [];
    for (let i = 0; i < letters.length;) {
      let j = i;
      while (j < letters.length && letters[j] === letters[i]) ++j;
      runs.push(names[letters[i]] + (j - i > 1 ? ' ' + (j - i) : ''));
      i = j;
    }
    return runs.join(', ');
  }

  // A kept result: {moves, ms}, whole numbers; anything else is no result.
  function parseBest(text) {
    if (typeof text !== 'string' || text.length > 200) return null;
    let value;
    try {
      value = JSON.parse(text);
    } catch (e) {
      return null;
    }
    if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
    const ok = (n) => Number.isSafeInteger(n) && n >= 0;
    return ok(value.moves) && ok(value.ms) ? { moves: value.moves, ms: value.ms } : null;
  }

  // Fewer moves is better; of as many moves, the quicker.
  function better(a, b) {
    return !b || a.moves < b.moves || (a.moves === b.moves && a.ms < b.ms);
  }

  class TressalinePlay {
    // host: the page's TressalineWebHost; module: the program; maze(): the maze shown, as
    // {size, seed} (seed null for a maze that no seed names).
    constructor(host, module, maze) {
      this.host = host;
      this.module = module;
      this.maze = maze;
      this.canvas = host.canvas;
      this.frame = host.frame;
      this.startButton = document.getElementById('play-start');
      this.undoButton = document.getElementById('play-undo');
      this.wayButton = document.getElementById('play-way');
      this.movesText = document.getElementById('play-moves');
      this.status = document.getElementById('play-status');
      this.bump = this.frame.querySelector('.play-bump');
      this.state = null;  // the game as the program describes it, null when none is on
      this.startedAt = null;  // when the first move of the game was made
      this.drag = null;  // the pointer leading the marker: {id}
      this.tap = null;  // a pointer down on the trail: {id, x, y}
      this.lastSaid = '';
      this.installEvents();
      this.update();
    }

    call(name, ...args) {
      return this.host.call(name, ...args);
    }

    // ---- what the program tells ---------------------------------------------------------

    changed(event, state, blocked) {
      this.state = state;
      switch (event) {
        case 'started':
          this.startedAt = null;
          this.say('Playing. The marker is at the entrance. ' + placeText(state));
          break;
        case 'moved':
          if (this.startedAt === null) this.startedAt = performance.now();
          if (blocked >= 0) this.showBump(blocked);
          this.say(placeText(state));
          break;
        case 'blocked':
          this.showBump(blocked);
          this.say('A wall: no way ' + DIRECTION_NAMES[blocked] + '.');
          break;
        case 'finished':
          this.finished();
          break;
        case 'way':
          this.say(state.wayShown ? 'The way is shown: ' + wayText(state.way) + '.'
                                  : 'The way is hidden.');
          break;
        case 'none':
          this.say('There is no maze to play. Make one with Maze, Generate.');
          break;
        case 'resized':
          this.say('The game has ended: the window changed size.');
          break;
        case 'maze':
          this.say('The game has ended: the maze changed.');
          break;
        default:
          this.say('The game has ended.');
          break;
      }
      if (!this.state) {
        this.drag = null;
        this.tap = null;
        this.startedAt = null;
      }
      this.update();
    }

    // The live region; the same words again are still read out.
    say(text) {
      this.lastSaid = this.lastSaid === text ? text + '\u00a0' : text;
      this.status.textContent = this.lastSaid;
    }

    update() {
      const state = this.state;
      this.frame.classList.toggle('playing', !!state);
      this.undoButton.disabled = !state || state.finished || state.trail < 2;
      this.wayButton.disabled = !state;
      this.wayButton.setAttribute('aria-pressed', String(!!(state && state.wayShown)));
      this.wayButton.textContent = state && state.wayShown ? 'Hide the way' : 'Show the way';
      this.movesText.textContent = state ? plural(state.moves, 'move', 'moves') : '';
      this.canvas.setAttribute('aria-label', !state ? 'The maze'
        : state.finished ? 'The maze, finished' : 'The maze, being played: ' + placeText(state));
    }

    // A short red bar at the side of the marker's cell that the move ran into.
    showBump(d) {
      const state = this.state;
      if (!state || !this.bump) return;
      const [left, top, side] = state.cell;
      const thick = Math.max(3, Math.round(side / 8));
      const box = [
        [left + side - thick, top, thick, side],
        [left, top, side, thick],
        [left, top, thick, side],
        [left, top + side - thick, side, thick],
      ][d];
      const b = this.bump;
      b.hidden = true;
      b.style.left = this.canvas.offsetLeft + box[0] + 'px';
      b.style.top = this.canvas.offsetTop + box[1] + 'px';
      b.style.width = box[2] + 'px';
      b.style.height = box[3] + 'px';
      b.dataset.direction = DIRECTION_NAMES[d];
      void b.offsetWidth;  // the animation starts again
      b.hidden = false;
    }

    // ---- the commands -------------------------------------------------------------------

    start() {
      this.closeFinishBox();
      this.call('tressaline_play_start');
      if (this.state) this.canvas.focus();
    }

    end() {
      this.call('tressaline_play_end');
    }

    move(d) {
      if (!this.state || this.state.finished) return;
      global.TressalineWebHost.timed('tressaline-move', () => this.call('tressaline_play_move', d));
    }

    undo() {
      if (!this.state || this.state.finished) return;
      global.TressalineWebHost.timed('tressaline-move', () => this.call('tressaline_play_undo'));
    }

    toggleWay() {
      if (!this.state) return;
      this.call('tressaline_play_show_way', this.state.wayShown ? 0 : 1);
    }

    // ---- finishing ----------------------------------------------------------------------

    bestKey() {
      const maze = this.maze();
      return maze && maze.seed !== null ? BEST_PREFIX + maze.size + '.' + maze.seed : null;
    }

    readBest(key) {
      try {
        return parseBest(global.localStorage.getItem(key));
      } catch (e) {
        return null;  // storage turned off or not there
      }
    }

    keepBest(key, result) {
      try {
        global.localStorage.setItem(key, JSON.stringify(result));
      } catch (e) {
        // A browser that keeps nothing still plays.
      }
    }

    finished() {
      const state = this.state;
      const ms = this.startedAt === null ? 0 : Math.round(performance.now() - this.startedAt);
      const result = { moves: state.moves, ms };
      const lines = [
        'You found the way out in ' + plural(result.moves, 'move', 'moves') + ' and ' +
          clock(ms) + '.',
        'The shortest way takes ' + plural(state.shortest, 'move', 'moves') + '.',
      ];
      const key = this.bestKey();
      let bestLine;
      if (state.wayWasShown) {
        bestLine = 'The way was shown, so this result is not kept as a best.';
      } else if (!key) {
        bestLine = 'This maze has no seed, so no best is kept for it.';
      } else {
        const best = this.readBest(key);
        if (better(result, best)) {
          this.keepBest(key, result);
          bestLine = best ? 'A new best for this maze! The best was ' +
            plural(best.moves, 'move', 'moves') + ' in ' + clock(best.ms) + '.'
            : 'Your best for this maze, kept in this browser.';
        } else {
          bestLine = 'Your best for this maze: ' + plural(best.moves, 'move', 'moves') + ' in ' +
            clock(best.ms) + '.';
        }
      }
      lines.push(bestLine);
      this.say('Finished: ' + plural(result.moves, 'move', 'moves') + ' in ' + clockWords(ms) +
               '. The shortest way takes ' + plural(state.shortest, 'move', 'moves') + '. ' +
               bestLine);
      this.showFinishBox(lines);
    }

    showFinishBox(lines) {
      this.closeFinishBox();
      const { dialog, body } = this.host.makeDialog('Finished', 'finish-box');
      dialog.id = 'finish-box';
      const text = document.createElement('div');
      text.className = 'text';
      text.id = body.id + '-text';
      for (const line of lines) {
        const p = document.createElement('p');
        p.textContent = line;
        text.appendChild(p);
      }
      body.appendChild(text);
      dialog.setAttribute('aria-describedby', text.id);
      const buttons = document.createElement('div');
      buttons.className = 'buttons';
      const again = document.createElement('button');
      again.type = 'button';
      again.textContent = 'Play again';
      again.addEventListener('click', () => {
        dialog.close();
        this.start();
      });
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.textContent = 'OK';
      ok.addEventListener('click', () => dialog.close());
      buttons.append(again, ok);
      dialog.appendChild(buttons);
      document.body.appendChild(dialog);
      dialog.showModal();
      ok.focus();
    }

    closeFinishBox() {
      const box = document.getElementById('finish-box');
      if (box && box.open) box.close();
    }

    // ---- keys and the pointer -----------------------------------------------------------

    onKeyDown(e) {
      if (e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey) return;
      if (document.querySelector('dialog[open]') || this.host.inMenuMode()) return;
      const target = e.target;
      if (target && target.closest && target.closest('.menubar, input, textarea, select')) return;
      const key = e.key && e.key.length === 1 ? e.key.toLowerCase() : e.key;
      if (key === 'p') {
        e.preventDefault();
        this.start();
        return;
      }
      if (!this.state) return;
      if (Object.prototype.hasOwnProperty.call(KEYS, key)) {
        e.preventDefault();
        this.move(KEYS[key]);
      } else if (key === 'Backspace') {
        e.preventDefault();
        this.undo();
      } else if (key === 'h') {
        e.preventDefault();
        this.toggleWay();
      } else if (key === 'Escape') {
        e.preventDefault();
        this.end();
      }
    }

    // A pointer event's point on the canvas, in CSS pixels.
    point(e) {
      const r = this.canvas.getBoundingClientRect();
      return [Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top)];
    }

    onPointerDown(e) {
      if (!this.state || this.state.finished || e.button !== 0 || this.drag) return;
      const [x, y] = this.point(e);
      const hit = this.call('tressaline_play_hit', x, y);
      if (hit === 1) {
        this.drag = { id: e.pointerId };
        this.canvas.setPointerCapture(e.pointerId);
        e.preventDefault();
      } else if (hit === 2 || hit === 3) {
        // Near the marker a press on the trail is a drag once it moves, else a tap.
        this.tap = { id: e.pointerId, x, y, mayDrag: hit === 3 };
        if (hit === 3) this.canvas.setPointerCapture(e.pointerId);
      }
    }

    onPointerMove(e) {
      if (!this.state) return;
      const [x, y] = this.point(e);
      const tap = this.tap;
      if (tap && tap.mayDrag && e.pointerId === tap.id &&
          (Math.abs(x - tap.x) > TAP_SLOP || Math.abs(y - tap.y) > TAP_SLOP)) {
        this.tap = null;
        this.drag = { id: e.pointerId };
      }
      if (!this.drag || e.pointerId !== this.drag.id) return;
      global.TressalineWebHost.timed('tressaline-move', () => this.call('tressaline_play_drag', x, y));
      if (this.state && this.state.finished) this.drag = null;
    }

    onPointerUp(e) {
      if (this.drag && e.pointerId === this.drag.id) {
        this.drag = null;
        return;
      }
      const tap = this.tap;
      this.tap = null;
      if (!tap || e.pointerId !== tap.id || e.type === 'pointercancel' || !this.state) return;
      const [x, y] = this.point(e);
      if (Math.abs(x - tap.x) <= TAP_SLOP && Math.abs(y - tap.y) <= TAP_SLOP) {
        global.TressalineWebHost.timed('tressaline-move', () => this.call('tressaline_play_tap', tap.x, tap.y));
      }
    }

    installEvents() {
      document.addEventListener('keydown', (e) => this.onKeyDown(e));
      this.startButton.addEventListener('click', () => this.start());
      this.undoButton.addEventListener('click', () => {
        this.undo();
        this.canvas.focus();
      });
      this.wayButton.addEventListener('click', () => this.toggleWay());
      const c = this.canvas;
      c.addEventListener('pointerdown', (e) => this.onPointerDown(e));
      c.addEventListener('pointermove', (e) => this.onPointerMove(e));
      c.addEventListener('pointerup', (e) => this.onPointerUp(e));
      c.addEventListener('pointercancel', (e) => this.onPointerUp(e));
      this.bump.addEventListener('animationend', () => {
        this.bump.hidden = true;
      });
    }
  }

  global.TressalinePlay = TressalinePlay;
})(window);
