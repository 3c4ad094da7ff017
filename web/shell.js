// The page around the game: the canvas it draws on, the first touch (full screen, landscape,
// sound), the back gesture, the settings flush when the page goes away and the offline
// cache. tidytruck.js (the game) loads after this and finds its settings in `Module`.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');

  // The page never scrolls, zooms or selects while playing: the game takes every touch.
  // (A touch the browser will not let a page cancel, while it scrolls or while the page is
  // slow, is left alone: cancelling it only brings a warning.)
  var stop = function (e) { if (e.cancelable) e.preventDefault(); };
  ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, stop);
  });
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  var Module = window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    ttOnFirstFrame: function () { showProgress(1); loading.className = 'gone'; }
  };
  var showProgress = watchLoading();

  // The loading picture's progress, 0 to 1, which never goes back: the packed assets as they
  // download, the game's code once it has arrived (the larger download, whose bytes the
  // page does not see), the files unpacked, main running, the first frame. Between two of
  // those the truck creeps on towards the next, so that a slow connection still shows it moving.
  function watchLoading() {
    var road = loading.querySelector('.filled'), truck = loading.querySelector('.truck');
    var shown = 0, floor = 0, next = 0.3;
    function draw(done) {
      shown = done;
      road.style.width = (done * 100).toFixed(1) + '%';
      truck.style.setProperty('--done', done.toFixed(3));
      loading.setAttribute('aria-valuenow', String(Math.round(done * 100)));
    }
    function reach(done, then) {
      floor = Math.max(floor, done);
      next = Math.max(next, then);
      if (floor > shown) draw(floor);
    }
    var creep = setInterval(function () {
      if (shown >= 1) return clearInterval(creep);
      draw(Math.max(floor, shown + (next - shown) * 0.04));
    }, 250);
    Module.setStatus = function (text) {
      var m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) reach(0.05 + 0.2 * Number(m[1]) / Number(m[2]), 0.7);
      else if (/^Running/.test(text || '')) reach(0.85, 0.97);
    };
    Module.monitorRunDependencies = function (left) { if (left === 0) reach(0.8, 0.9); };
    if (window.PerformanceObserver) {
      try {
        new PerformanceObserver(function (list) {
          list.getEntries().forEach(function (e) { if (/\.wasm$/.test(e.name)) reach(0.7, 0.85); });
        }).observe({ type: 'resource', buffered: true });
      } catch (e) { /* an older browser: the other steps still show */ }
    }
    reach(0.05, 0.7);
    return function (done) { reach(done, done); };
  }

  // The back gesture of an installed app arrives as history going back. The page keeps one
  // entry of its own in front of the one it was opened at, added on the first touch (browsers
  // skip entries added without one). Each back lands on the entry behind it and is the game's
  // back key; then the page steps forward onto its entry again instead of adding a new one,
  // which the browser would skip at the next back, unless the game asked to quit.
  var onOwnEntry = function () { return !!(history.state && history.state.tidytruck === 'game'); };
  var guarded = onOwnEntry();  // a reload on the page's own entry keeps it
  function guard() {
    if (guarded) return;
    history.pushState({ tidytruck: 'game' }, '');
    guarded = true;
  }
  window.addEventListener('popstate', function () {
    if (!guarded || onOwnEntry()) return;  // not guarding, or the step forward arrived
    var quit = Module._tt_web_back ? Module._tt_web_back() : 0;
    if (quit) {
      guarded = false;
      history.back();
    } else {
      history.forward();
    }
  });
  // The game quit by itself (its menu's back): leave the way back would.
  Module.ttLeave = function () {
    var steps = guarded && onOwnEntry() ? -2 : -1;
    guarded = false;
    history.go(steps);
  };

  // Browsers hold sound until a touch; the first touch also asks for full screen and
  // landscape where the browser allows them. Refusals are expected and quiet.
  var firstTouchDone = false;
  function quietly(promise) { if (promise && promise.catch) promise.catch(function () {}); }
  function onTouch() {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') quietly(audio.resume());
    if (firstTouchDone) return;
    firstTouchDone = true;
    guard();
    var standalone = window.matchMedia && window.matchMedia('(display-mode: fullscreen)').matches;
    var root = document.documentElement;
    if (!standalone && !document.fullscreenElement && root.requestFullscreen)
      quietly(root.requestFullscreen({ navigationUI: 'hide' }));
    if (screen.orientation && screen.orientation.lock) quietly(screen.orientation.lock('landscape'));
  }
  ['pointerdown', 'touchend', 'keydown'].forEach(function (type) {
    window.addEventListener(type, onTouch, true);
  });

  // A reload or a closed tab: write the settings out while the page is still there.
  window.addEventListener('pagehide', function () {
    if (Module._tt_web_flush) Module._tt_web_flush();
  });

  // The offline cache: the game's files, served from the device after the first visit.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (err) {
        console.warn('tidytruck: no offline copy (' + err + ')');
      });
    });
  }
})();
