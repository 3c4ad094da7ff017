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
    ttOnFirstFrame: function () { showProgress(1); canvas.className = ''; loading.className = 'gone'; }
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
    // Before the game runs there is nothing for its back key to close: the back leaves, as it
    // would from any page (and the game's code is not called before its runtime is up).
    var quit = Module.calledRun && Module._tt_web_back ? Module._tt_web_back() : 1;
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

  // Browsers hold sound until a touch, and the game opens its audio device only then; the first
  // touch also asks for full screen and landscape where the browser allows them. Refusals are
  // expected and quiet.
  var firstTouchDone = false;
  function quietly(promise) { if (promise && promise.catch) promise.catch(function () {}); }
  function onTouch() {
    // The game opens its audio device at the first touch, inside the touch's own handler; a
    // touch before the game runs is remembered, and the device opens with the canvas.
    Module.ttTouched = true;
    if (Module.calledRun && Module._tt_web_touched) Module._tt_web_touched();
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

  refusalOnThePage(Module, loading);
  keepSiteCurrent(Module);

  // A value of the address the game refuses (?scene=-1): it says why in place of the loading
  // picture, and nothing starts.
  function refusalOnThePage(Module, loading) {
    Module.ttRefuseStart = function (reason) {
      Module.ttRefusal = reason;
      loading.className = 'gone';
      var box = document.createElement('div');
      box.id = 'refused';
      box.setAttribute('role', 'alert');
      var title = document.createElement('div');
      title.textContent = 'Tidy Truck cannot start';
      var why = document.createElement('div');
      why.className = 'reason';
      why.textContent = reason.charAt(0).toUpperCase() + reason.slice(1) + '.';
      box.appendChild(title);
      box.appendChild(why);
      document.body.appendChild(box);
    };
  }

  // The offline copy (sw.js) and its updates. Every start asks the server for a new version;
  // the service worker installs one only when every file of it has come, past the browser's
  // HTTP cache, with the contents that version lists, and then waits. The page takes it at
  // the next start, or when the game comes back to its menu (never while a script plays), by
  // reloading under it: the page's files all come from one version, never from two.
  function keepSiteCurrent(Module) {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    var sw = navigator.serviceWorker;
    var scripted = new URLSearchParams(location.search).has('script');
    var hadController = !!sw.controller;
    var reloading = false;
    Module.ttSiteUpdate = 'none';
    // A new worker took over (this tab's or another's): what runs here is the old version.
    sw.addEventListener('controllerchange', function () {
      if (!hadController) { hadController = true; return; }  // the first install
      if (reloading) return;
      reloading = true;
      location.reload();
    });
    // Asked again each second until the new worker has taken over: a message to a worker that
    // is still waking up can go unanswered.
    var asking = null;
    var take = function (registration) {
      if (asking) return;
      var ask = function () {
        if (reloading || !registration.waiting) { clearInterval(asking); return; }
        registration.waiting.postMessage({ tidytruck: 'take-over' });
      };
      asking = setInterval(ask, 1000);
      ask();
    };
    var atMenu = null;
    var whenWaiting = function (registration) {
      Module.ttSiteUpdate = 'ready';
      if (!hadController) return;
      if (Module.ttFirstFrameMs === undefined) { take(registration); return; }  // still starting
      if (scripted || atMenu) return;
      // The menu comes back: a good moment to restart under the new version.
      var last = Module.ttScene;
      atMenu = setInterval(function () {
        var scene = Module.ttScene;
        if (scene === 0 && last !== 0) { clearInterval(atMenu); take(registration); }
        last = scene;
      }, 500);
    };
    var watch = function (registration) {
      if (registration.waiting) whenWaiting(registration);
      registration.addEventListener('updatefound', function () {
        var worker = registration.installing;
        if (!worker) return;
        Module.ttSiteUpdate = 'installing';
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed' && registration.waiting === worker) whenWaiting(registration);
          if (worker.state === 'redundant' && Module.ttSiteUpdate === 'installing') Module.ttSiteUpdate = 'failed';
        });
      });
    };
    // A worker that took over while this page was between its address and its first script
    // did not serve the page, which may then be of another version: ask, and if it was not the
    // one, reload under it (once: a worker that has just started again knows no page yet).
    if (hadController) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function (e) {
        var again = sessionStorage.getItem('tidytruck-reloaded');
        if (e.data && e.data.servedThisPage === false && !reloading && !(again && Date.now() - again < 10000)) {
          reloading = true;
          sessionStorage.setItem('tidytruck-reloaded', Date.now());
          location.reload();
        }
      };
      sw.controller.postMessage({ tidytruck: 'served?' }, [channel.port2]);
    }
    // A version that came in the last visit is taken before the game gets going.
    if (hadController) {
      sw.getRegistration().then(function (registration) {
        if (registration && registration.waiting) take(registration);
      }, function () {});
    }
    // The rest waits for the page to load, so that the game's own files come first.
    window.addEventListener('load', function () {
      sw.register('sw.js', { updateViaCache: 'none' }).then(function (registration) {
        watch(registration);
        // A known worker is not asked again by register(): look for a new version each start.
        if (hadController) return registration.update().catch(function () {});  // offline: no news
      }).catch(function (err) {
        console.warn('tidytruck: no offline copy (' + err + ')');
      });
    });
  }
})();
