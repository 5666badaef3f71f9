// The browser side of the web platform (framework/web/WebPlatform.h): the frame's menu bar,
// its keys, the view's canvas, the modal boxes and dialogs and the printed page. The
// program calls the methods of a TressalineWebHost through Module.webHost; the host calls
// back the functions that BrowserHost.cpp exports.
'use strict';

(function (global) {
  // The operations of a paint (framework/web/CanvasDC.h), by opcode.
  const OP_FILL_RECT = 1;
  const OP_LINE = 2;
  const OP_DOT = 3;
  const OP_ARC = 4;
  const OP_PIE_FILL = 5;
  const OP_PIE_STROKE = 6;
  const OP_POLY_FILL = 7;
  const OP_POLY_STROKE = 8;
  const OP_GROUP_BEGIN = 9;
  const OP_GROUP_END = 10;
  const OP_TRANSFORM = 11;
  const OP_CLIP_RESET = 12;
  const OP_CLIP = 13;
  const OP_TEXT = 14;
  const OP_POLYLINE = 15;

  let measureCtx = null;
  function measureContext() {
    if (measureCtx === null) measureCtx = document.createElement('canvas').getContext('2d');
    return measureCtx;
  }
  const fontMetricsCache = new Map();

  // The face of every text; the browser's sans-serif where DejaVu Sans is not installed.
  const FACE = '"DejaVu Sans", sans-serif';
  function fontCss(weight, px) {
    return (weight | 0) + ' ' + px + 'px ' + FACE;
  }

  // The framework's print command, sent when the browser prints on its own.
  const ID_FILE_PRINT = 57607;
  // The colour of a window's inside: what each paint of the view erases to.
  const WINDOW_COLOUR = '#ffffff';
  // One dialog unit, in CSS pixels, across and down: a quarter of the average character
  // width and an eighth of the line height of the dialogs' font.
  const DLU_X = 1.75;
  const DLU_Y = 1.75;

  const colours = new Map();
  function colour(c) {
    let s = colours.get(c);
    if (s === undefined) {
      s = '#' + (c | 0).toString(16).padStart(6, '0');
      colours.set(c, s);
    }
    return s;
  }

  function setStroke(ctx, width, c, style) {
    ctx.lineWidth = width;
    ctx.strokeStyle = colour(c);
    // A pen of one pixel covers the pixels from its start to just before its end; wider
    // ones have round ends and joins.
    ctx.lineCap = width > 1 ? 'round' : 'square';
    ctx.lineJoin = 'round';
    ctx.setLineDash(style === 1 ? [4 * width, 2 * width] : style === 2 ? [width, 2 * width] : []);
  }

  // The canvas measures angles clockwise as seen; the operations counterclockwise.
  function ellipsePath(ctx, cx, cy, rx, ry, start, sweep) {
    const a0 = (-start * Math.PI) / 180;
    const a1 = (-(start + sweep) * Math.PI) / 180;
    ctx.ellipse(cx, cy, Math.max(rx, 0), Math.max(ry, 0), 0, a0, a1, true);
  }

  // Plays ops[from] up to ops[to] on ctx. With pictures (a Map), a group with a key is
  // drawn from its picture, made at its first drawing.
  function play(ctx, ops, from, to, pictures) {
    // Transforms and clips: the canvas's own state is saved at the first of them and
    // given back at the end; a clip is taken away by going back to that state.
    let base = null;
    let current = null;
    const place = () => {
      if (base === null) {
        ctx.save();
        base = ctx.getTransform();
        current = base;
      }
    };
    try {
      playOps(ctx, ops, from, to, pictures, place, (m) => (current = m), () => current,
              () => base);
    } finally {
      if (base !== null) ctx.restore();
    }
  }

  function playOps(ctx, ops, from, to, pictures, place, setCurrent, getCurrent, getBase) {
    let i = from;
    while (i < to) {
      const op = ops[i];
      switch (op) {
        case OP_FILL_RECT:
          ctx.fillStyle = colour(ops[i + 5]);
          ctx.fillRect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          i += 6;
          break;
        case OP_LINE:
          setStroke(ctx, ops[i + 5], ops[i + 6], ops[i + 7]);
          ctx.beginPath();
          ctx.moveTo(ops[i + 1], ops[i + 2]);
          ctx.lineTo(ops[i + 3], ops[i + 4]);
          ctx.stroke();
          i += 8;
          break;
        case OP_DOT: {
          const w = ops[i + 3];
          ctx.fillStyle = colour(ops[i + 4]);
          if (w > 1) {
            ctx.beginPath();
            ctx.arc(ops[i + 1], ops[i + 2], w / 2, 0, 2 * Math.PI);
            ctx.fill();
          } else {
            ctx.fillRect(ops[i + 1] - 0.5, ops[i + 2] - 0.5, 1, 1);
          }
          i += 5;
          break;
        }
        case OP_ARC:
          setStroke(ctx, ops[i + 7], ops[i + 8], ops[i + 9]);
          ctx.beginPath();
          ellipsePath(ctx, ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4], ops[i + 5], ops[i + 6]);
          ctx.stroke();
          i += 10;
          break;
        case OP_PIE_FILL:
        case OP_PIE_STROKE:
          ctx.beginPath();
          ctx.moveTo(ops[i + 1], ops[i + 2]);
          ellipsePath(ctx, ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4], ops[i + 5], ops[i + 6]);
          ctx.closePath();
          if (op === OP_PIE_FILL) {
            ctx.fillStyle = colour(ops[i + 7]);
            ctx.fill();
            i += 8;
          } else {
            setStroke(ctx, ops[i + 7], ops[i + 8], ops[i + 9]);
            ctx.stroke();
            i += 10;
          }
          break;
        case OP_POLY_FILL:
        case OP_POLY_STROKE: {
          const n = ops[i + 1];
          let p;
          if (op === OP_POLY_FILL) {
            ctx.fillStyle = colour(ops[i + 2]);
            p = i + 3;
          } else {
            setStroke(ctx, ops[i + 2], ops[i + 3], ops[i + 4]);
            p = i + 5;
          }
          ctx.beginPath();
          for (let k = 0; k < n; ++k) {
            if (k === 0) ctx.moveTo(ops[p], ops[p + 1]);
            else ctx.lineTo(ops[p + 2 * k], ops[p + 2 * k + 1]);
          }
          ctx.closePath();
          if (op === OP_POLY_FILL) ctx.fill('evenodd');
          else ctx.stroke();
          i = p + 2 * n;
          break;
        }
        case OP_GROUP_BEGIN: {
          const key = ops[i + 1];
          const end = i + 9 + ops[i + 8];  // the group's GROUP_END
          if (pictures && key >= 0) {
            // A group and the one right after it on the same row are drawn as a pair.
            const next = end + 1;
            if (ops[next] === OP_GROUP_BEGIN && ops[next + 1] >= 0 && ops[next + 3] === ops[i + 3]) {
              const nextEnd = next + 9 + ops[next + 8];
              drawPair(ctx, ops, i, end, next, nextEnd, pictures);
              i = nextEnd + 1;
            } else {
              drawGroup(ctx, ops, i, end, pictures);
              i = end + 1;
            }
          } else {
            i += 9;
          }
          break;
        }
        case OP_GROUP_END:
          i += 1;
          break;
        case OP_TRANSFORM: {
          place();
          const m = getBase().multiply(new DOMMatrix([ops[i + 1], ops[i + 2], ops[i + 3],
                                                      ops[i + 4], ops[i + 5], ops[i + 6]]));
          setCurrent(m);
          ctx.setTransform(m);
          i += 7;
          break;
        }
        case OP_CLIP_RESET:
          place();
          ctx.restore();
          ctx.save();
          ctx.setTransform(getCurrent());
          i += 1;
          break;
        case OP_CLIP:
          place();
          ctx.beginPath();
          ctx.rect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          ctx.clip();
          i += 5;
          break;
        case OP_TEXT: {
          const n = ops[i + 10];
          let text = '';
          for (let k = 0; k < n; ++k) text += String.fromCodePoint(ops[i + 11 + k]);
          const boxed = ops[i + 8] !== 0 || ops[i + 9] !== 0;
          if (boxed) {
            ctx.save();
            ctx.beginPath();
            ctx.rect(ops[i + 6], ops[i + 7], ops[i + 8], ops[i + 9]);
            ctx.clip();
          }
          ctx.font = fontCss(ops[i + 4], ops[i + 3]);
          ctx.textAlign = 'left';
          ctx.textBaseline = 'alphabetic';
          ctx.fillStyle = colour(ops[i + 5]);
          ctx.fillText(text, ops[i + 1], ops[i + 2]);
          if (boxed) ctx.restore();
          i += 11 + n;
          break;
        }
        case OP_POLYLINE: {
          const n = ops[i + 1];
          setStroke(ctx, ops[i + 2], ops[i + 3], ops[i + 4]);
          const p = i + 5;
          ctx.beginPath();
          for (let k = 0; k < n; ++k) {
            if (k === 0) ctx.moveTo(ops[p], ops[p + 1]);
            else ctx.lineTo(ops[p + 2 * k], ops[p + 2 * k + 1]);
          }
          ctx.stroke();
          i = p + 2 * n;
          break;
        }
        default:
          throw new Error('unknown drawing operation ' + op + ' at ' + i);
      }
    }
  }

  // A group from its picture: the first time it is drawn into a picture of its own, which
  // is then put in place, then and every time after, at the group's whole-pixel origin.
  // Keeps a picture under key; a bitmap, quicker to draw than a canvas, takes the canvas's
  // place once made.
  function keepPicture(pictures, key, canvas) {
    pictures.set(key, canvas);
    if (typeof createImageBitmap === 'function') {
      createImageBitmap(canvas).then((bitmap) => {
        if (pictures.get(key) === canvas) pictures.set(key, bitmap);
        else bitmap.close();
      }, () => {});
    }
  }

  // The picture of the group at ops[begin], made at its first drawing; a group's picture
  // covers its area (left, top, right, bottom from its origin).
  function groupPicture(ops, begin, end, pictures) {
    const key = ops[begin + 1];
    let picture = pictures.get(key);
    if (picture === undefined) {
      const canvas = document.createElement('canvas');
      canvas.width = Math.max(1, ops[begin + 6] - ops[begin + 4]);
      canvas.height = Math.max(1, ops[begin + 7] - ops[begin + 5]);
      const pctx = canvas.getContext('2d');
      pctx.translate(-(ops[begin + 2] + ops[begin + 4]), -(ops[begin + 3] + ops[begin + 5]));
      play(pctx, ops, begin + 9, end, null);
      keepPicture(pictures, key, canvas);
      picture = canvas;
    }
    return picture;
  }

  function drawGroup(ctx, ops, begin, end, pictures) {
    const picture = groupPicture(ops, begin, end, pictures);
    ctx.drawImage(picture, ops[begin + 2] + ops[begin + 4], ops[begin + 3] + ops[begin + 5]);
  }

  // Two groups side by side, from one picture of both: half as many pictures to put in
  // place. The pair's picture is the first's and then the second's, as the canvas would
  // have drawn them.
  function drawPair(ctx, ops, a, aEnd, b, bEnd, pictures) {
    const dx = ops[b + 2] - ops[a + 2];
    const key = ops[a + 1] + ',' + ops[b + 1] + ',' + dx;
    const left = Math.min(ops[a + 4], dx + ops[b + 4]);
    const top = Math.min(ops[a + 5], ops[b + 5]);
    let picture = pictures.get(key);
    if (picture === undefined) {
      const first = groupPicture(ops, a, aEnd, pictures);
      const second = groupPicture(ops, b, bEnd, pictures);
      const canvas = document.createElement('canvas');
      canvas.width = Math.max(ops[a + 6], dx + ops[b + 6]) - left;
      canvas.height = Math.max(ops[a + 7], ops[b + 7]) - top;
      const pctx = canvas.getContext('2d');
      pctx.drawImage(first, ops[a + 4] - left, ops[a + 5] - top);
      pctx.drawImage(second, dx + ops[b + 4] - left, ops[b + 5] - top);
      keepPicture(pictures, key, canvas);
      picture = canvas;
    }
    ctx.drawImage(picture, ops[a + 2] + left, ops[a + 3] + top);
  }

  // Runs f between a mark and a measure of the browser's performance timeline named name,
  // which keeps only the latest of each (the tools of the browser show them).
  function timed(name, f) {
    performance.clearMarks(name + '-start');
    performance.clearMeasures(name);
    performance.mark(name + '-start');
    try {
      return f();
    } finally {
      performance.measure(name, name + '-start');
    }
  }

  function lineBreaks(text) {
    // A line feed and a carriage return in either order, or one alone, are one break.
    return text.split(/\n\r|\r\n|\n|\r/);
  }

  // "&New\tCtrl+N": the label with its mnemonic letter, and the shortcut text.
  function parseItemText(text) {
    const tab = text.indexOf('\t');
    const label = tab >= 0 ? text.slice(0, tab) : text;
    const shortcut = tab >= 0 ? text.slice(tab + 1) : '';
    const parts = [];
    let mnemonic = '';
    let plain = '';
    for (let i = 0; i < label.length; ++i) {
      const ch = label[i];
      if (ch === '&' && i + 1 < label.length) {
        const next = label[++i];
        if (next !== '&' && mnemonic === '') {
          mnemonic = next.toLowerCase();
          parts.push({ text: next, underline: true });
          plain += next;
          continue;
        }
        parts.push({ text: next, underline: false });
        plain += next;
        continue;
      }
      parts.push({ text: ch, underline: false });
      plain += ch;
    }
    return { parts, mnemonic, shortcut, plain };
  }

  function labelElement(parsed) {
    const span = document.createElement('span');
    span.className = 'label';
    for (const part of parsed.parts) {
      if (part.underline) {
        const u = document.createElement('u');
        u.textContent = part.text;
        span.appendChild(u);
      } else {
        span.appendChild(document.createTextNode(part.text));
      }
    }
    return span;
  }

  // The key of a keyboard event as a virtual-key code, or 0.
  function virtualKey(e) {
    if (e.key && e.key.length === 1) {
      const c = e.key.toUpperCase();
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c.charCodeAt(0);
    }
    const code = e.code || '';
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    const f = /^F([0-9]{1,2})$/.exec(e.key || '');
    if (f && +f[1] >= 1 && +f[1] <= 24) return 0x6f + +f[1];
    const named = {
      Backspace: 0x08, Tab: 0x09, Enter: 0x0d, Escape: 0x1b, ' ': 0x20, PageUp: 0x21,
      PageDown: 0x22, End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26,
      ArrowRight: 0x27, ArrowDown: 0x28, Insert: 0x2d, Delete: 0x2e,
    };
    return named[e.key] || 0;
  }

  function ariaShortcut(text) {
    return text.replace(/\bCtrl\b/g, 'Control').replace(/\s+/g, '');
  }

  class TressalineWebHost {
    // frame: the element that is the frame window; it holds the menu row (.menu-row with a
    // .menubar inside) and the view's canvas (.view).
    constructor(frame) {
      this.frame = frame;
      this.menuRow = frame.querySelector('.menu-row');
      this.menuBar = frame.querySelector('.menubar');
      this.canvas = frame.querySelector('canvas.view');
      this.ctx = this.canvas.getContext('2d', { alpha: false });
      this.module = null;
      this.pictures = new Map();
      this.paintPending = false;
      this.accelerators = [];
      this.popups = [];  // {title, popup, items: [{element, id, mnemonic}], mnemonic}
      this.openIndex = -1;  // the popup shown, or -1
      this.focusBeforeMenu = null;
      this.altAlone = false;
      this.icons = new Map();
      this.printing = false;  // inside the page's own window.print()
      this.printedAtPaint = -1;  // the paint count when the printed page was made
      this.broken = false;  // the program failed and takes no more calls
      this.paintCount = 0;
      this.lastPaintMs = 0;
      this.kept = null;  // the view's own picture, while a picture is drawn over it
      this.overCount = 0;
      this.lastOverMs = 0;
      this.installEvents();
    }

    // The program's module, whose exports the host calls.
    attach(module) {
      this.module = module;
    }

    // Calls the program. Whatever goes wrong in it (an exception that nothing caught, an
    // abort) ends its use on this page: the module's onAbort, or failed(), says so.
    // Before the program runs (a resize while it loads) there is nothing to call: it reads
    // the page as it is when it starts.
    call(name, ...args) {
      const f = this.module && this.module.calledRun && this.module['_' + name];
      if (!f || this.broken) return 0;
      try {
        return f(...args);
      } catch (e) {
        this.broken = true;
        if (this.module.onAbort) this.module.onAbort(String(e && e.message ? e.message : e));
        return 0;
      }
    }

    // ---- the frame ------------------------------------------------------------------------

    setTitle(title) {
      document.title = title;
    }

    viewportWidth() {
      return Math.max(0, Math.floor(global.innerWidth));
    }

    viewportHeight() {
      return Math.max(0, Math.floor(global.innerHeight));
    }

    menuBarHeight() {
      return this.menuRow.offsetHeight;
    }

    // Text measured in the canvas's fonts at ICanvasTextMeasure::REFERENCE_PIXELS.
    textAdvance(text, weight) {
      const ctx = measureContext();
      ctx.font = fontCss(weight, 100);
      return ctx.measureText(text).width;
    }
    fontMetrics(weight) {
      let m = fontMetricsCache.get(weight);
      if (m === undefined) {
        const ctx = measureContext();
        ctx.font = fontCss(weight, 100);
        const t = ctx.measureText('Hg');
        m = {
          ascent: t.fontBoundingBoxAscent ?? t.actualBoundingBoxAscent,
          descent: t.fontBoundingBoxDescent ?? t.actualBoundingBoxDescent,
        };
        fontMetricsCache.set(weight, m);
      }
      return m;
    }
    devicePixelRatio() {
      return global.devicePixelRatio || 1;
    }

    setFrameSize(w, h) {
      this.frame.style.width = w + 'px';
      this.frame.style.height = h + 'px';
    }

    setViewRect(l, t, r, b) {
      const s = this.canvas.style;
      s.left = l + 'px';
      s.top = t + 'px';
      s.width = Math.max(0, r - l) + 'px';
      s.height = Math.max(0, b - t) + 'px';
    }

    setIcon(id, w, h, rgba, page) {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const cctx = canvas.getContext('2d');
      const image = cctx.createImageData(w, h);
      image.data.set(rgba);
      cctx.putImageData(image, 0, 0);
      const url = canvas.toDataURL('image/png');
      this.icons.set(id, url);
      if (page) {
        let link = document.querySelector('link[rel="icon"][data-frame]');
        if (!link) {
          link = document.createElement('link');
          link.rel = 'icon';
          link.dataset.frame = '';
          document.head.appendChild(link);
        }
        link.href = url;
      }
    }

    // ---- painting -------------------------------------------------------------------------

    requestPaint() {
      if (this.paintPending) return;
      this.paintPending = true;
      global.requestAnimationFrame(() => {
        this.paintPending = false;
        timed('tressaline-paint', () => this.call('tressaline_web_paint'));
      });
    }

    // A paint: ops drawn on the erased canvas. When keep is not 0, ops[0] up to ops[keep]
    // are the view's own picture, which is kept aside before the rest is drawn over it.
    drawView(ops, w, h, keep) {
      const start = performance.now();
      const canvas = this.canvas;
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = Math.max(0, w);
        canvas.height = Math.max(0, h);
      }
      const ctx = this.ctx;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.fillStyle = WINDOW_COLOUR;
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      if (keep > 0) {
        play(ctx, ops, 0, keep, this.pictures);
        this.keepView();
        play(ctx, ops, keep, ops.length, null);
      } else {
        this.kept = null;
        play(ctx, ops, 0, ops.length, this.pictures);
      }
      this.lastPaintMs = performance.now() - start;
      this.paintCount += 1;
      if (this.paintCount === 1) performance.mark('tressaline-first-paint');
      this.canvas.dispatchEvent(new CustomEvent('tressaline-paint'));
    }

    // A copy of the canvas as it is, which drawOver puts back where it draws again.
    keepView() {
      const canvas = this.canvas;
      let kept = this.kept;
      if (!kept) kept = this.kept = document.createElement('canvas');
      if (kept.width !== canvas.width || kept.height !== canvas.height) {
        kept.width = canvas.width;
        kept.height = canvas.height;
      }
      const kctx = kept.getContext('2d', { alpha: false });
      kctx.drawImage(canvas, 0, 0);
    }

    // The picture over the view's drawn again inside rectangles, parts[5 i] to parts[5 i + 4]
    // each: left, top, right, bottom in device pixels and the end of its operations in ops
    // (which start where the previous one's end). In each, the view's kept picture is put
    // back, then its operations are drawn, clipped to it: a clip of one rectangle leaves
    // every pixel inside as it would be without it, which one of several rectangles does
    // not. Without a kept picture of the canvas's size, a whole paint.
    drawOver(ops, parts) {
      const canvas = this.canvas;
      const kept = this.kept;
      if (!kept || kept.width !== canvas.width || kept.height !== canvas.height) {
        this.requestPaint();
        return;
      }
      const start = performance.now();
      const ctx = this.ctx;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      let from = 0;
      for (let i = 0; i + 4 < parts.length; i += 5) {
        const l = Math.max(0, parts[i]);
        const t = Math.max(0, parts[i + 1]);
        const r = Math.min(canvas.width, parts[i + 2]);
        const b = Math.min(canvas.height, parts[i + 3]);
        const to = Math.min(ops.length, parts[i + 4]);
        if (r > l && b > t) {
          ctx.drawImage(kept, l, t, r - l, b - t, l, t, r - l, b - t);
          ctx.save();
          ctx.beginPath();
          ctx.rect(l, t, r - l, b - t);
          ctx.clip();
          play(ctx, ops, from, to, null);
          ctx.restore();
        }
        from = to;
      }
      this.lastOverMs = performance.now() - start;
      this.overCount += 1;
    }

    // ---- menus ----------------------------------------------------------------------------

    setMenu(menu) {
      this.menuBar.textContent = '';
      this.popups = [];
      menu.forEach((popupRes, index) => {
        const parsed = parseItemText(popupRes.text);
        const wrapper = document.createElement('div');
        wrapper.className = 'menu';
        const title = document.createElement('div');
        title.className = 'menu-title';
        title.id = 'menu-title-' + index;
        title.setAttribute('role', 'menuitem');
        title.setAttribute('aria-haspopup', 'menu');
        title.setAttribute('aria-expanded', 'false');
        title.tabIndex = index === 0 ? 0 : -1;
        title.appendChild(labelElement(parsed));
        const popup = document.createElement('div');
        popup.className = 'menu-popup';
        popup.id = 'menu-popup-' + index;
        popup.setAttribute('role', 'menu');
        popup.setAttribute('aria-labelledby', title.id);
        popup.hidden = true;
        title.setAttribute('aria-controls', popup.id);
        const items = [];
        for (const itemRes of popupRes.items) {
          if (itemRes.id === 0) {
            const sep = document.createElement('div');
            sep.className = 'menu-separator';
            sep.setAttribute('role', 'separator');
            popup.appendChild(sep);
            continue;
          }
          const itemParsed = parseItemText(itemRes.text);
          const item = document.createElement('div');
          item.className = 'menu-item';
          item.setAttribute('role', 'menuitem');
          item.tabIndex = -1;
          item.dataset.command = String(itemRes.id);
          const check = document.createElement('span');
          check.className = 'check';
          check.setAttribute('aria-hidden', 'true');
          item.appendChild(check);
          item.appendChild(labelElement(itemParsed));
          const shortcut = document.createElement('span');
          shortcut.className = 'shortcut';
          shortcut.textContent = itemParsed.shortcut;
          item.appendChild(shortcut);
          if (itemParsed.shortcut) {
            item.setAttribute('aria-keyshortcuts', ariaShortcut(itemParsed.shortcut));
          }
          const entry = { element: item, id: itemRes.id, mnemonic: itemParsed.mnemonic };
          item.addEventListener('click', (e) => {
            e.preventDefault();
            this.activate(entry);
          });
          item.addEventListener('pointerenter', (e) => {
            if (e.pointerType === 'mouse') item.focus({ preventScroll: true });
          });
          items.push(entry);
          popup.appendChild(item);
        }
        wrapper.appendChild(title);
        wrapper.appendChild(popup);
        this.menuBar.appendChild(wrapper);
        const popupEntry = { title, popup, items, mnemonic: parsed.mnemonic, index };
        this.popups.push(popupEntry);
        title.addEventListener('click', (e) => {
          e.preventDefault();
          if (this.openIndex === index) {
            this.closeMenus(true);
          } else {
            this.enterMenuMode();
            this.openPopup(index, null);
          }
        });
        title.addEventListener('pointerenter', (e) => {
          if (e.pointerType === 'mouse' && this.openIndex >= 0 && this.openIndex !== index) {
            this.openPopup(index, null);
          }
        });
      });
    }

    inMenuMode() {
      return this.menuBar.contains(document.activeElement) || this.openIndex >= 0;
    }

    enterMenuMode() {
      if (!this.inMenuMode()) this.focusBeforeMenu = document.activeElement;
    }

    // Leaves the menus; bRestore puts the focus back where it was before them.
    closeMenus(bRestore) {
      if (this.openIndex >= 0) {
        const p = this.popups[this.openIndex];
        p.popup.hidden = true;
        p.title.setAttribute('aria-expanded', 'false');
        p.title.classList.remove('open');
        this.openIndex = -1;
      }
      if (bRestore) {
        const back = this.focusBeforeMenu;
        this.focusBeforeMenu = null;
        if (back && back !== document.body && document.contains(back)) back.focus();
        else this.canvas.focus();
      }
    }

    focusTitle(index) {
      this.popups.forEach((p, i) => (p.title.tabIndex = i === index ? 0 : -1));
      this.popups[index].title.focus();
    }

    // Opens popup index after its update handlers have run; focuses its item 'first',
    // 'last' or none (null: the title keeps the focus).
    openPopup(index, focus) {
      if (this.openIndex >= 0 && this.openIndex !== index) {
        const old = this.popups[this.openIndex];
        old.popup.hidden = true;
        old.title.setAttribute('aria-expanded', 'false');
        old.title.classList.remove('open');
      }
      const p = this.popups[index];
      this.updatePopup(index);
      p.popup.hidden = false;
      p.title.setAttribute('aria-expanded', 'true');
      p.title.classList.add('open');
      this.openIndex = index;
      if (focus === 'first' && p.items.length) p.items[0].element.focus();
      else if (focus === 'last' && p.items.length) p.items[p.items.length - 1].element.focus();
      else this.focusTitle(index);
    }

    updatePopup(index) {
      const ptr = this.call('tressaline_web_menu_state', index);
      if (!ptr) return;
      const states = JSON.parse(this.module.UTF8ToString(ptr));
      const p = this.popups[index];
      for (const state of states) {
        const entry = p.items.find((e) => e.id === state.id);
        if (!entry) continue;
        const el = entry.element;
        el.setAttribute('role', state.checkable ? 'menuitemcheckbox' : 'menuitem');
        if (state.checkable) el.setAttribute('aria-checked', String(state.checked));
        else el.removeAttribute('aria-checked');
        el.querySelector('.check').textContent = state.checked ? '\u2713' : '';
        if (state.enabled) el.removeAttribute('aria-disabled');
        else el.setAttribute('aria-disabled', 'true');
      }
    }

    activate(entry) {
      if (entry.element.getAttribute('aria-disabled') === 'true') return;
      this.closeMenus(true);
      this.call('tressaline_web_command', entry.id, 0);
    }

    // Keys inside the menu bar or an open popup; true when the key was the menus'.
    menuKey(e) {
      const count = this.popups.length;
      if (!count) return false;
      const active = document.activeElement;
      let titleIndex = this.popups.findIndex((p) => p.title === active);
      const open = this.openIndex >= 0 ? this.popups[this.openIndex] : null;
      const itemIndex = open ? open.items.findIndex((it) => it.element === active) : -1;
      if (titleIndex < 0 && itemIndex < 0 && !open) return false;
      if (titleIndex < 0 && open) titleIndex = this.openIndex;
      switch (e.key) {
        case 'ArrowLeft':
        case 'ArrowRight': {
          const next = (titleIndex + (e.key === 'ArrowRight' ? 1 : count - 1)) % count;
          if (open) this.openPopup(next, itemIndex >= 0 ? 'first' : null);
          else this.focusTitle(next);
          return true;
        }
        case 'ArrowDown':
        case 'ArrowUp': {
          if (!open || itemIndex < 0) {
            this.openPopup(titleIndex, e.key === 'ArrowDown' ? 'first' : 'last');
            return true;
          }
          const n = open.items.length;
          const next = (itemIndex + (e.key === 'ArrowDown' ? 1 : n - 1)) % n;
          open.items[next].element.focus();
          return true;
        }
        case 'Home':
        case 'End':
          if (open && open.items.length) {
            open.items[e.key === 'Home' ? 0 : open.items.length - 1].element.focus();
            return true;
          }
          return false;
        case 'Enter':
        case ' ':
          if (itemIndex >= 0) this.activate(open.items[itemIndex]);
          else this.openPopup(titleIndex, 'first');
          return true;
        case 'Escape':
          if (open && itemIndex >= 0) {
            this.closeMenus(false);
            this.focusTitle(titleIndex);
          } else {
            this.closeMenus(true);
          }
          return true;
        case 'Tab':
          this.closeMenus(true);
          return true;
        default:
          break;
      }
      if (e.key.length === 1 && !e.ctrlKey && !e.metaKey) {
        const letter = e.key.toLowerCase();
        if (open && itemIndex >= 0) {
          const entry = open.items.find((it) => it.mnemonic === letter);
          if (entry) this.activate(entry);
          return true;
        }
        const target = this.popups.findIndex((p) => p.mnemonic === letter);
        if (target >= 0) this.openPopup(target, 'first');
        return true;
      }
      return false;
    }

    // ---- keys -----------------------------------------------------------------------------

    setAccelerators(table) {
      this.accelerators = table;
    }

    accelerator(e) {
      const vk = virtualKey(e);
      if (!vk) return null;
      const ctrl = e.ctrlKey || e.metaKey;
      for (const a of this.accelerators) {
        if (a.virt) {
          if (a.key === vk && a.ctrl === ctrl && a.shift === e.shiftKey && a.alt === e.altKey) {
            return a;
          }
        } else if (!ctrl && !e.altKey && e.key.length === 1 && e.key.charCodeAt(0) === a.key) {
          return a;
        }
      }
      return null;
    }

    modalOpen() {
      return document.querySelector('dialog[open]') !== null;
    }

    onKeyDown(e) {
      if (this.modalOpen()) return;  // the dialog has the keys
      this.altAlone = e.key === 'Alt' && !e.ctrlKey && !e.shiftKey && !e.metaKey;
      if (e.key === 'Alt') return;
      if (this.inMenuMode() && this.menuKey(e)) {
        e.preventDefault();
        return;
      }
      if (e.key === 'F10' && !e.ctrlKey && !e.altKey && !e.shiftKey) {
        e.preventDefault();
        this.enterMenuMode();
        this.focusTitle(0);
        return;
      }
      // Alt and the underlined letter of a popup open it.
      if (e.altKey && !e.ctrlKey && !e.metaKey && e.key.length === 1) {
        const letter = (e.code && /^Key[A-Z]$/.test(e.code) ? e.code[3] : e.key).toLowerCase();
        const target = this.popups.findIndex((p) => p.mnemonic === letter);
        if (target >= 0) {
          e.preventDefault();
          this.enterMenuMode();
          this.openPopup(target, 'first');
          return;
        }
      }
      const a = this.accelerator(e);
      if (a) {
        // A key whose command the program takes is the program's; the others keep what
        // the browser does with them (copy, paste, save the page, the address bar).
        if (this.call('tressaline_web_command', a.cmd, 1)) e.preventDefault();
      }
    }

    onKeyUp(e) {
      if (e.key === 'Alt' && this.altAlone && !this.modalOpen()) {
        // Alt alone goes to the menu bar and back.
        e.preventDefault();
        if (this.inMenuMode()) {
          this.closeMenus(true);
        } else {
          this.enterMenuMode();
          this.focusTitle(0);
        }
      }
      this.altAlone = false;
    }

    installEvents() {
      document.addEventListener('keydown', (e) => this.onKeyDown(e), true);
      document.addEventListener('keyup', (e) => this.onKeyUp(e), true);
      document.addEventListener('pointerdown', (e) => {
        if (this.openIndex >= 0 && !this.menuBar.contains(e.target)) this.closeMenus(false);
      });
      this.menuBar.addEventListener('focusout', (e) => {
        if (!this.menuBar.contains(e.relatedTarget) && e.relatedTarget) this.closeMenus(false);
      });
      let resizePending = false;
      const resized = () => {
        if (resizePending) return;
        resizePending = true;
        global.requestAnimationFrame(() => {
          resizePending = false;
          this.call('tressaline_web_viewport_changed');
        });
      };
      global.addEventListener('resize', resized);
      // The menu row's lines change with what fits in them: the view is laid out again under
      // it.
      if (typeof ResizeObserver === 'function') {
        let rowHeight = this.menuRow.offsetHeight;
        new ResizeObserver(() => {
          if (this.menuRow.offsetHeight !== rowHeight) {
            rowHeight = this.menuRow.offsetHeight;
            resized();
          }
        }).observe(this.menuRow);
      }
      // A new device pixel ratio (a zoom, another screen) draws the canvas again.
      const watchRatio = () => {
        const query = global.matchMedia('(resolution: ' + (global.devicePixelRatio || 1) + 'dppx)');
        query.addEventListener('change', () => {
          resized();
          watchRatio();
        }, { once: true });
      };
      if (global.matchMedia) watchRatio();
      global.addEventListener('beforeprint', () => {
        // The browser prints on its own (its menu, or a print to PDF): the page is drawn for
        // it first, unless the page's own print has just drawn it for what is shown now.
        const fresh = this.printedAtPaint === this.paintCount &&
                      document.getElementById('print-page') !== null;
        if (!this.printing && !fresh) {
          this.printing = true;
          try {
            this.call('tressaline_web_command', ID_FILE_PRINT, 0);
          } finally {
            this.printing = false;
          }
        }
      });
    }

    // ---- boxes and dialogs ----------------------------------------------------------------

    // A modal dialog with a caption; returns the dialog and its body.
    makeDialog(caption, className) {
      const dialog = document.createElement('dialog');
      dialog.className = 'tressaline-dialog ' + className;
      const id = 'dialog-' + Math.random().toString(36).slice(2);
      const bar = document.createElement('div');
      bar.className = 'caption';
      bar.id = id + '-caption';
      bar.textContent = caption;
      dialog.setAttribute('aria-labelledby', bar.id);
      dialog.appendChild(bar);
      const body = document.createElement('div');
      body.className = 'body';
      body.id = id + '-body';
      dialog.appendChild(body);
      const back = document.activeElement;
      dialog.addEventListener('close', () => {
        dialog.remove();
        if (back && document.contains(back) && back !== document.body) back.focus();
        else this.canvas.focus();
      });
      return { dialog, body };
    }

    messageBox(text, caption, type) {
      const { dialog, body } = this.makeDialog(caption, 'message-box');
      const icons = { 0x10: '\u26d4', 0x20: '?', 0x30: '\u26a0', 0x40: '\u2139' };
      const icon = icons[type & 0xf0];
      if (icon) {
        const i = document.createElement('span');
        i.className = 'icon';
        i.setAttribute('aria-hidden', 'true');
        i.textContent = icon;
        body.appendChild(i);
      }
      const message = document.createElement('div');
      message.className = 'text';
      message.id = body.id + '-text';
      lineBreaks(text).forEach((line, i) => {
        if (i > 0) message.appendChild(document.createElement('br'));
        message.appendChild(document.createTextNode(line));
      });
      body.appendChild(message);
      dialog.setAttribute('aria-describedby', message.id);
      const buttons = document.createElement('div');
      buttons.className = 'buttons';
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.textContent = 'OK';
      ok.autofocus = true;
      ok.addEventListener('click', () => dialog.close());
      buttons.appendChild(ok);
      dialog.appendChild(buttons);
      document.body.appendChild(dialog);
      dialog.showModal();
      ok.focus();
    }

    showDialog(template) {
      const { dialog, body } = this.makeDialog(template.caption, 'template-dialog');
      // On a narrow screen the whole dialog is laid out smaller, so that it fits.
      const fit = Math.min(1, (global.innerWidth - 32) / Math.max(1, template.cx * DLU_X));
      const ux = DLU_X * Math.max(fit, 0.5);
      const uy = DLU_Y * Math.max(fit, 0.5);
      body.style.width = template.cx * ux + 'px';
      body.style.height = template.cy * uy + 'px';
      let first = null;
      const described = [];
      for (const item of template.items) {
        let el;
        if (item.kind === 'icon') {
          el = document.createElement('img');
          el.src = this.icons.get(item.icon) || '';
          el.alt = '';
          el.width = 32;
          el.height = 32;
        } else if (item.kind === 'text') {
          el = document.createElement('div');
          el.className = 'static';
          el.id = body.id + '-text-' + described.length;
          described.push(el.id);
          lineBreaks(item.text).forEach((line, i) => {
            if (i > 0) el.appendChild(document.createElement('br'));
            el.appendChild(document.createTextNode(line.trim() === '' ? '' : line.replace(/^ /, '')));
          });
          el.style.width = item.cx * ux + 'px';
          el.style.minHeight = item.cy * uy + 'px';
        } else {
          el = document.createElement('button');
          el.type = 'button';
          el.textContent = item.text;
          el.style.width = item.cx * ux + 'px';
          el.style.height = item.cy * uy + 'px';
          // OK and Cancel close the dialog; it answers nothing back.
          el.addEventListener('click', () => dialog.close());
          if (item.kind === 'default' && !first) first = el;
        }
        el.style.position = 'absolute';
        el.style.left = item.x * ux + 'px';
        el.style.top = item.y * uy + 'px';
        body.appendChild(el);
      }
      if (described.length) dialog.setAttribute('aria-describedby', described.join(' '));
      document.body.appendChild(dialog);
      dialog.showModal();
      if (first) first.focus();
    }

    // ---- printing -------------------------------------------------------------------------

    // The printed page: the operations' extent (l, t) to (r, b), device pixels at dpi from
    // the top-left corner of the printable area. What is printed is a picture of it, which
    // the browser keeps as one image: a canvas would be printed as figures of their own,
    // which show hairline seams where the cells meet.
    printPage(ops, l, t, r, b, dpi, preview) {
      // The picture starts at the printable area's corner, where the browser puts it
      // exactly; a picture placed at a fraction of a CSS pixel would be moved to a whole one.
      l = Math.min(l, 0);
      t = Math.min(t, 0);
      let holder = document.getElementById('print-page');
      if (!holder) {
        holder = document.createElement('div');
        holder.id = 'print-page';
        holder.setAttribute('aria-hidden', 'true');
        holder.appendChild(document.createElement('canvas'));
        const img = document.createElement('img');
        img.alt = '';
        holder.appendChild(img);
        document.body.appendChild(holder);
      }
      const canvas = holder.querySelector('canvas');
      const img = holder.querySelector('img');
      // A whole number of CSS pixels each way (96 of them an inch), which the browser keeps
      // as they are, rather than stretching the picture to the next whole one.
      const gcd = (a, c) => (c === 0 ? a : gcd(c, a % c));
      const step = dpi / gcd(dpi, 96);
      const w = Math.ceil(Math.max(0, r - l) / step) * step;
      const h = Math.ceil(Math.max(0, b - t) / step) * step;
      canvas.width = Math.max(1, w);
      canvas.height = Math.max(1, h);
      const pctx = canvas.getContext('2d');
      pctx.setTransform(1, 0, 0, 1, 0, 0);
      pctx.clearRect(0, 0, canvas.width, canvas.height);
      pctx.translate(-l, -t);
      play(pctx, ops, 0, ops.length, null);
      img.style.left = l / dpi + 'in';
      img.style.top = t / dpi + 'in';
      img.style.width = w / dpi + 'in';
      img.style.height = h / dpi + 'in';
      holder.dataset.preview = preview ? 'true' : 'false';
      holder.dataset.empty = w > 0 && h > 0 ? 'false' : 'true';
      img.src = w > 0 && h > 0 ? canvas.toDataURL('image/png') : '';
      this.printedAtPaint = this.paintCount;
      if (this.printing) {
        return;  // the browser is printing already
      }
      const ready = img.src ? img.decode().catch(() => {}) : Promise.resolve();
      // The print dialog opens once the picture is ready (and the command that asked for
      // it has long returned).
      ready.then(() => {
        this.printing = true;
        try {
          global.print();
        } finally {
          this.printing = false;
        }
        holder.dispatchEvent(new CustomEvent('tressaline-printed'));
      });
    }
  }

  global.TressalineWebHost = TressalineWebHost;
  // The operations' player, for the page's measurements, and the page's timer.
  global.TressalineWebHost.play = play;
  global.TressalineWebHost.timed = timed;
})(typeof window !== 'undefined' ? window : globalThis);
