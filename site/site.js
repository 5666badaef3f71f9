// The page's start-up: loads the program, opens the maze that the address names, keeps the
// address and the shown name in step with the maze, and keeps the last size in the
// browser's local storage. Everything stays in the browser: nothing is sent anywhere.
'use strict';

(function () {
  // Where the last size chosen is kept, as "ROWSxCOLS".
  const SIZE_KEY = 'tressaline.lastSize';
  // The longest value of a link that is passed on; longer ones are cut (they are no sizes
  // or seeds either way).
  const MAX_VALUE = 64;

  const frame = document.getElementById('frame');
  const mazeName = document.getElementById('maze-name');
  const notice = document.getElementById('notice');

  function fatal(text, canReload) {
    const box = document.getElementById('fatal');
    box.querySelector('.fatal-text').textContent = text;
    const reload = box.querySelector('.fatal-reload');
    reload.hidden = !canReload;
    reload.onclick = () => location.reload();
    frame.hidden = true;
    box.hidden = false;
    if (canReload) reload.focus();
  }

  function showNotice(text) {
    notice.querySelector('.notice-text').textContent = text;
    notice.hidden = false;
  }
  notice.querySelector('.notice-close').addEventListener('click', () => {
    notice.hidden = true;
  });

  // The kept size, or '' when there is none or what is kept is no size of ours.
  function keptSize() {
    try {
      const value = window.localStorage.getItem(SIZE_KEY);
      return typeof value === 'string' && /^[0-9]{1,3}[xX][0-9]{1,3}$/.test(value) ? value : '';
    } catch (e) {
      return '';  // storage turned off or not there
    }
  }

  function keepSize(size) {
    try {
      window.localStorage.setItem(SIZE_KEY, size);
    } catch (e) {
      // A browser that keeps nothing still shows the maze.
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fatal('Tressaline cannot run in this browser, which has no WebAssembly. ' +
          'A current Firefox, Chrome, Edge or Safari runs it.', false);
    return;
  }

  const host = new window.TressalineWebHost(frame);
  mazeName.textContent = 'Loading\u2026';
  let failed = false;
  // The maze shown, and the game on it (play.js).
  let shown = null;
  let play = null;
  const moduleArg = {
    webHost: host,
    // The document changed: a new maze, an empty grid or a new size.
    onMazeChanged(size, seed) {
      shown = { size, seed };
      mazeName.textContent = seed === null ? size + ', empty' : size + ', seed ' + seed;
      const url = new URL(window.location.href);
      url.search = '';
      url.searchParams.set('size', size);
      if (seed !== null) url.searchParams.set('seed', String(seed));
      window.history.replaceState(null, '', url.href);
      keepSize(size);
    },
    // A game started, moved, finished or ended.
    onPlayChanged(event, state, blocked) {
      if (play) play.changed(event, state, blocked);
    },
    onAbort(what) {
      failed = true;
      fatal('Tressaline stopped because of an error (' + what + '). ' +
            'Reload the page to start again.', true);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  host.attach(moduleArg);

  // A value of the link as the program reads it: cut short, and with no character that
  // would end it early (a NUL) but one that shows where it stood.
  function linkValue(params, name) {
    return params.has(name) ? params.get(name).slice(0, MAX_VALUE).replace(/\0/g, '\ufffd') : null;
  }

  function start(module) {
    if (failed) return;
    const params = new URLSearchParams(window.location.search);
    const message = module.ccall('tressaline_site_open', 'string', ['string', 'string', 'string'],
                                 [linkValue(params, 'size'), linkValue(params, 'seed'), keptSize()]);
    if (message) showNotice(message);
    play = new window.TressalinePlay(host, module, () => shown);
    const sheets = new window.TressalineSheets(host, module, () => shown);
    // For the page's tests and measurements.
    window.tressaline = { host, module, play, sheets };
    window.tressalineReady = true;
    document.dispatchEvent(new CustomEvent('tressaline-ready'));
  }

  if (typeof window.createTressaline !== 'function') {
    fatal('Tressaline could not be loaded. Reload the page to try again.', true);
    return;
  }
  window.createTressaline(moduleArg).then(start, (e) => {
    if (!failed) fatal('Tressaline could not start (' + e + '). Reload the page to try again.', true);
  });

  // Offline after the first visit; a page opened from a file has no service worker.
  if ('serviceWorker' in navigator && window.location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
