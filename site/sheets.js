// The worksheet maker: a dialog with what tressaline-render offers for worksheets. Its
// values become that program's command line, which the program's own parser reads
// (tressaline_sheets in site/SheetMaker.cpp), so that the same values give the same pages
// and bad ones the same message. The pages are previewed on canvases and printed through
// the browser's print as vector pictures (so "Save as PDF" keeps the text as text), on
// paper of the size chosen. A maze can be downloaded as a PNG or SVG picture. The options
// are kept in the browser's local storage.
'use strict';

(function (global) {
  const KEEP = 'tressaline.sheets';
  // Pages previewed at most; the rest are printed all the same.
  const PREVIEW_PAGES = 8;
  // The preview's width of a page, in CSS pixels.
  const PREVIEW_WIDTH = 220;

  const FIELDS = {
    size: { kind: 'text', value: '12x16' },
    seed: { kind: 'text', value: '1' },
    count: { kind: 'text', value: '4' },
    grade: { kind: 'select', value: '', options: ['', 'easy', 'medium', 'hard'] },
    perPage: { kind: 'select', value: '1', options: ['1', '2', '4', '6'] },
    style: { kind: 'select', value: 'colour', options: ['colour', 'ink'] },
    lineWeight: { kind: 'text', value: '1' },
    marks: { kind: 'check', value: true },
    title: { kind: 'text', value: '' },
    nameLine: { kind: 'check', value: false },
    answers: { kind: 'select', value: 'none', options: ['none', 'after', 'separate'] },
    paper: { kind: 'select', value: 'a4', options: ['a4', 'letter'] },
    landscape: { kind: 'check', value: false },
  };
  const LABELS = {
    size: 'Size (rows x columns)', seed: 'First seed', count: 'Mazes', grade: 'Grade',
    perPage: 'Mazes a page', style: 'Style', lineWeight: 'Line weight (0.5 to 3)',
    marks: 'Start and finish marks', title: 'Title', nameLine: 'Name and date lines',
    answers: 'Answer keys', paper: 'Paper', landscape: 'Landscape',
  };
  const OPTION_TEXT = {
    '': 'any', easy: 'easy', medium: 'medium', hard: 'hard', colour: 'colour', ink: 'ink',
    none: 'none', after: 'after the mazes', separate: 'printed separately', a4: 'A4',
    letter: 'Letter',
  };

  // The kept options, each only when it has the kind of value its field takes.
  function kept() {
    const values = {};
    try {
      const stored = JSON.parse(global.localStorage.getItem(KEEP) || '{}');
      if (stored && typeof stored === 'object') {
        for (const [name, field] of Object.entries(FIELDS)) {
          const v = stored[name];
          if (field.kind === 'check' ? typeof v === 'boolean'
              : typeof v === 'string' && v.length <= 200 &&
                (field.kind !== 'select' || field.options.includes(v))) {
            values[name] = v;
          }
        }
      }
    } catch (e) {
      // Garbage or no storage: the defaults.
    }
    return values;
  }

  function keep(values) {
    try {
      global.localStorage.setItem(KEEP, JSON.stringify(values));
    } catch (e) {
      // No storage: nothing kept.
    }
  }

  // tressaline-render's command line for the values, one argument a line.
  function commandLine(v) {
    const args = ['-o', 'worksheet.pdf', '--size', v.size.trim(), '--seed', v.seed.trim(),
                  '--count', v.count.trim(), '--per-page', v.perPage, '--style', v.style,
                  '--line-weight', v.lineWeight.trim(), '--paper', v.paper];
    if (v.grade) args.push('--grade', v.grade);
    args.push(v.marks ? '--marks' : '--no-marks');
    if (v.title) args.push('--title', v.title);
    if (v.nameLine) args.push('--name-line');
    if (v.answers !== 'none') args.push('--answers', v.answers);
    if (v.landscape) args.push('--landscape');
    return args.join('\n');
  }

  // ---- operations as SVG ----------------------------------------------------------------

  function hex(c) {
    return '#' + (c | 0).toString(16).padStart(6, '0');
  }
  function esc(s) {
    return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;');
  }
  function n(f) {
    return String(Math.round(f * 1000) / 1000);
  }
  function stroke(width, c, style) {
    const dash = style === 1 ? ` stroke-dasharray="${n(4 * width)} ${n(2 * width)}"`
      : style === 2 ? ` stroke-dasharray="${n(width)} ${n(2 * width)}"` : '';
    return `fill="none" stroke="${hex(c)}" stroke-width="${n(width)}" ` +
      `stroke-linecap="${width > 1 ? 'round' : 'square'}" stroke-linejoin="round"${dash}`;
  }
  function arcPath(cx, cy, rx, ry, start, sweep, pie) {
    const at = (deg) => {
      const a = (deg * Math.PI) / 180;
      return [cx + rx * Math.cos(a), cy - ry * Math.sin(a)];
    };
    const [x0, y0] = at(start);
    let d = pie ? `M${n(cx)} ${n(cy)}L${n(x0)} ${n(y0)}` : `M${n(x0)} ${n(y0)}`;
    // Two halves where the sweep is a whole turn.
    const parts = sweep >= 360 ? [180, 180] : [sweep];
    let from = start;
    for (const part of parts) {
      const [x1, y1] = at(from + part);
      d += `A${n(rx)} ${n(ry)} 0 ${part > 180 ? 1 : 0} 0 ${n(x1)} ${n(y1)}`;
      from += part;
    }
    return pie ? d + 'Z' : d;
  }

  // Clip paths are named across every picture of the document, where names must differ.
  let clipNames = 0;

  // The operations of CanvasDC.h as an SVG picture of w by h device pixels at dpi.
  function toSvg(ops, w, h, dpi) {
    const out = [];
    let transform = '';
    let clips = 0;  // open clipped groups
    const prefix = 'tc' + (++clipNames).toString(36) + '-';
    let clipId = 0;
    const points = (p, count) => {
      let s = '';
      for (let k = 0; k < count; ++k) s += (k ? ' ' : '') + n(ops[p + 2 * k]) + ',' + n(ops[p + 2 * k + 1]);
      return s;
    };
    let i = 0;
    while (i < ops.length) {
      const op = ops[i];
      switch (op) {
        case 1:
          out.push(`<rect x="${n(ops[i + 1])}" y="${n(ops[i + 2])}" width="${n(ops[i + 3])}" ` +
                   `height="${n(ops[i + 4])}" fill="${hex(ops[i + 5])}"${transform}/>`);
          i += 6;
          break;
        case 2:
          out.push(`<line x1="${n(ops[i + 1])}" y1="${n(ops[i + 2])}" x2="${n(ops[i + 3])}" ` +
                   `y2="${n(ops[i + 4])}" ${stroke(ops[i + 5], ops[i + 6], ops[i + 7])}${transform}/>`);
          i += 8;
          break;
        case 3:
          out.push(`<circle cx="${n(ops[i + 1])}" cy="${n(ops[i + 2])}" r="${n(Math.max(ops[i + 3], 1) / 2)}" ` +
                   `fill="${hex(ops[i + 4])}"${transform}/>`);
          i += 5;
          break;
        case 4:
          out.push(`<path d="${arcPath(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4], ops[i + 5], ops[i + 6], false)}" ` +
                   `${stroke(ops[i + 7], ops[i + 8], ops[i + 9])}${transform}/>`);
          i += 10;
          break;
        case 5:
          out.push(`<path d="${arcPath(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4], ops[i + 5], ops[i + 6], true)}" ` +
                   `fill="${hex(ops[i + 7])}"${transform}/>`);
          i += 8;
          break;
        case 6:
          out.push(`<path d="${arcPath(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4], ops[i + 5], ops[i + 6], true)}" ` +
                   `${stroke(ops[i + 7], ops[i + 8], ops[i + 9])}${transform}/>`);
          i += 10;
          break;
        case 7: {
          const count = ops[i + 1];
          out.push(`<polygon points="${points(i + 3, count)}" fill="${hex(ops[i + 2])}" ` +
                   `fill-rule="evenodd"${transform}/>`);
          i += 3 + 2 * count;
          break;
        }
        case 8:
        case 15: {
          const count = ops[i + 1];
          out.push(`<${op === 8 ? 'polygon' : 'polyline'} points="${points(i + 5, count)}" ` +
                   `${stroke(ops[i + 2], ops[i + 3], ops[i + 4])}${transform}/>`);
          i += 5 + 2 * count;
          break;
        }
        case 9:
          i += 9;
          break;
        case 10:
          i += 1;
          break;
        case 11: {
          const m = [1, 2, 3, 4, 5, 6].map((k) => n(ops[i + k]));
          transform = m.join(',') === '1,0,0,1,0,0' ? '' : ` transform="matrix(${m.join(' ')})"`;
          i += 7;
          break;
        }
        case 12:
          while (clips > 0) {
            out.push('</g>');
            --clips;
          }
          i += 1;
          break;
        case 13:
          ++clipId;
          out.push(`<clipPath id="${prefix}${clipId}"><rect x="${n(ops[i + 1])}" y="${n(ops[i + 2])}" ` +
                   `width="${n(ops[i + 3])}" height="${n(ops[i + 4])}"${transform}/></clipPath>` +
                   `<g clip-path="url(#${prefix}${clipId})">`);
          ++clips;
          i += 5;
          break;
        case 14: {
          const count = ops[i + 10];
          let text = '';
          for (let k = 0; k < count; ++k) text += String.fromCodePoint(ops[i + 11 + k]);
          const boxed = ops[i + 8] !== 0 || ops[i + 9] !== 0;
          const t = `<text x="${n(ops[i + 1])}" y="${n(ops[i + 2])}" font-family="'DejaVu Sans', sans-serif" ` +
            `font-size="${n(ops[i + 3])}" font-weight="${ops[i + 4] | 0}" fill="${hex(ops[i + 5])}" ` +
            `xml:space="preserve"${transform}>${esc(text)}</text>`;
          if (boxed) {
            ++clipId;
            out.push(`<clipPath id="${prefix}${clipId}"><rect x="${n(ops[i + 6])}" y="${n(ops[i + 7])}" ` +
                     `width="${n(ops[i + 8])}" height="${n(ops[i + 9])}"${transform}/></clipPath>` +
                     `<g clip-path="url(#${prefix}${clipId})">${t}</g>`);
          } else {
            out.push(t);
          }
          i += 11 + count;
          break;
        }
        default:
          throw new Error('unknown drawing operation ' + op + ' at ' + i);
      }
    }
    while (clips-- > 0) out.push('</g>');
    return `<svg xmlns="http://www.w3.org/2000/svg" width="${n(w / dpi)}in" height="${n(h / dpi)}in" ` +
      `viewBox="0 0 ${w} ${h}">${out.join('')}</svg>`;
  }

  // ---- the panel ------------------------------------------------------------------------

  class TressalineSheets {
    constructor(host, module, shown) {
      this.host = host;
      this.module = module;
      this.shown = shown;
      this.pages = [];
      this.result = null;
      this.picture = null;
      module.onSheetPage = (ops, answers) => this.pages.push({ ops, answers });
      module.onPicture = (ops) => (this.picture = ops);
      this.build();
      const open = document.getElementById('sheets-open');
      if (open) open.addEventListener('click', () => this.open());
    }

    build() {
      const dialog = document.createElement('dialog');
      dialog.id = 'sheets';
      dialog.className = 'sheets';
      dialog.setAttribute('aria-labelledby', 'sheets-caption');
      const form = document.createElement('form');
      form.method = 'dialog';
      form.innerHTML = '<h2 id="sheets-caption">Worksheets</h2>';
      const grid = document.createElement('div');
      grid.className = 'sheets-fields';
      this.inputs = {};
      for (const [name, field] of Object.entries(FIELDS)) {
        const label = document.createElement('label');
        label.textContent = LABELS[name];
        let input;
        if (field.kind === 'select') {
          input = document.createElement('select');
          for (const o of field.options) {
            const option = document.createElement('option');
            option.value = o;
            option.textContent = OPTION_TEXT[o] || o;
            input.appendChild(option);
          }
        } else {
          input = document.createElement('input');
          input.type = field.kind === 'check' ? 'checkbox' : 'text';
          if (name === 'title') input.maxLength = 200;
        }
        input.name = name;
        input.id = 'sheets-' + name;
        label.htmlFor = input.id;
        grid.append(label, input);
        this.inputs[name] = input;
      }
      form.appendChild(grid);
      const message = document.createElement('p');
      message.className = 'sheets-message';
      message.setAttribute('role', 'alert');
      form.appendChild(message);
      this.message = message;
      const buttons = document.createElement('div');
      buttons.className = 'sheets-buttons';
      const button = (text, id, f) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.id = id;
        b.textContent = text;
        b.addEventListener('click', f);
        buttons.appendChild(b);
        return b;
      };
      button('Preview', 'sheets-preview', () => this.make());
      this.printButton = button('Print', 'sheets-print', () => this.print(false));
      this.printAnswersButton = button('Print answer keys', 'sheets-print-answers', () => this.print(true));
      button('Download PNG', 'sheets-png', () => this.download('png'));
      button('Download SVG', 'sheets-svg', () => this.download('svg'));
      button('Close', 'sheets-close', () => dialog.close());
      form.appendChild(buttons);
      const preview = document.createElement('div');
      preview.className = 'sheets-preview';
      preview.id = 'sheets-pages';
      form.appendChild(preview);
      this.preview = preview;
      dialog.appendChild(form);
      document.body.appendChild(dialog);
      this.dialog = dialog;
      this.setValues(Object.assign(this.defaults(), kept()));
      this.printAnswersButton.hidden = true;
    }

    defaults() {
      const values = {};
      for (const [name, field] of Object.entries(FIELDS)) values[name] = field.value;
      const s = this.shown && this.shown();
      if (s) {
        values.size = s.size;
        if (s.seed !== null) values.seed = String(s.seed);
      }
      return values;
    }

    setValues(values) {
      for (const [name, input] of Object.entries(this.inputs)) {
        if (input.type === 'checkbox') input.checked = !!values[name];
        else input.value = values[name];
      }
    }

    values() {
      const values = {};
      for (const [name, input] of Object.entries(this.inputs)) {
        values[name] = input.type === 'checkbox' ? input.checked : input.value;
      }
      return values;
    }

    open() {
      if (!this.dialog.open) this.dialog.showModal();
    }

    // Composes the pages; a bad value gets its message and leaves the last pages as they
    // were. Returns whether there are pages.
    make() {
      const values = this.values();
      this.pages = [];
      const json = this.module.ccall('tressaline_sheets', 'string', ['string'], [commandLine(values)]);
      const result = JSON.parse(json);
      if (result.error) {
        this.message.textContent = result.error;
        this.pages = this.result ? this.result.pages : [];
        return false;
      }
      this.message.textContent = '';
      result.pages = this.pages;
      this.result = result;
      keep(values);
      this.showPreview();
      this.printAnswersButton.hidden = !(result.separate && result.answerPages > 0);
      return true;
    }

    // The pages of a print: all, or with keys printed separately the mazes or the keys.
    printed(answers) {
      const r = this.result;
      if (!r) return [];
      if (!r.separate) return r.pages;
      return r.pages.filter((p) => p.answers === answers);
    }

    showPreview() {
      const r = this.result;
      this.preview.textContent = '';
      const scale = PREVIEW_WIDTH / r.width;
      const ratio = global.devicePixelRatio || 1;
      r.pages.slice(0, PREVIEW_PAGES).forEach((page, k) => {
        const canvas = document.createElement('canvas');
        canvas.className = 'sheets-page';
        canvas.width = Math.round(r.width * scale * ratio);
        canvas.height = Math.round(r.height * scale * ratio);
        canvas.style.width = Math.round(r.width * scale) + 'px';
        canvas.style.height = Math.round(r.height * scale) + 'px';
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label', 'Page ' + (k + 1) + (page.answers ? ', answer keys' : ''));
        const ctx = canvas.getContext('2d');
        ctx.fillStyle = '#ffffff';
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        ctx.setTransform(scale * ratio, 0, 0, scale * ratio, 0, 0);
        global.TressalineWebHost.play(ctx, page.ops, 0, page.ops.length, null);
        this.preview.appendChild(canvas);
      });
      const rest = r.pages.length - PREVIEW_PAGES;
      const note = document.createElement('p');
      note.className = 'sheets-count';
      note.textContent = r.pages.length + (r.pages.length === 1 ? ' page' : ' pages') +
        (rest > 0 ? ' (the first ' + PREVIEW_PAGES + ' shown)' : '');
      this.preview.appendChild(note);
    }

    // The pages as vector pictures, one to a sheet of the paper chosen, and the browser's
    // print.
    print(answers) {
      // What the fields say now, not what was last previewed.
      if (!this.make()) return;
      const r = this.result;
      const v = this.values();
      let holder = document.getElementById('sheet-print');
      if (!holder) {
        holder = document.createElement('div');
        holder.id = 'sheet-print';
        holder.setAttribute('aria-hidden', 'true');
        document.body.appendChild(holder);
      }
      holder.innerHTML = this.printed(answers)
        .map((p) => '<div class="sheet-print-page">' + toSvg(p.ops, r.width, r.height, r.dpi) + '</div>')
        .join('');
      let style = document.getElementById('sheet-page-style');
      if (!style) {
        style = document.createElement('style');
        style.id = 'sheet-page-style';
        document.head.appendChild(style);
      }
      const paper = v.paper === 'letter' ? 'letter' : 'A4';
      style.textContent = '@page { size: ' + paper + ' ' + (v.landscape ? 'landscape' : 'portrait') +
        '; margin: 15mm; }';
      document.body.classList.add('printing-sheets');
      const done = () => {
        document.body.classList.remove('printing-sheets');
        style.textContent = '';
        global.removeEventListener('afterprint', done);
      };
      global.addEventListener('afterprint', done);
      holder.dispatchEvent(new CustomEvent('tressaline-sheets-printed'));
      global.print();
    }

    // The maze shown, as tressaline-render draws its picture: PNG from a canvas, SVG from
    // the same operations.
    download(kind) {
      const shown = this.shown && this.shown();
      if (!shown || shown.seed === null) {
        this.message.textContent = 'There is no maze to download: make one first (Maze > Generate).';
        return;
      }
      const json = this.module.ccall('tressaline_picture', 'string', ['string', 'number'],
                                     [shown.size, shown.seed]);
      const r = JSON.parse(json);
      const ops = this.picture;
      this.picture = null;
      if (r.error || !ops) {
        this.message.textContent = r.error || 'The picture could not be made.';
        return;
      }
      const name = 'maze-' + shown.size + '-' + shown.seed + '.' + kind;
      const save = (blob) => {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 1000);
      };
      if (kind === 'svg') {
        save(new Blob([toSvg(ops, r.width, r.height, 96)], { type: 'image/svg+xml' }));
        return;
      }
      const canvas = document.createElement('canvas');
      canvas.width = r.width;
      canvas.height = r.height;
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(0, 0, r.width, r.height);
      global.TressalineWebHost.play(ctx, ops, 0, ops.length, null);
      canvas.toBlob((blob) => {
        if (blob) save(blob);
        else this.message.textContent = 'The picture could not be made.';
      }, 'image/png');
    }
  }

  global.TressalineSheets = TressalineSheets;
  global.TressalineSheets.toSvg = toSvg;
  global.TressalineSheets.commandLine = commandLine;
})(window);
