// The page around the game: the canvas it draws on, the first touch (full screen, landscape,
// sound), the back gesture, the settings flush when the page goes away and the offline
// cache. tidytruck.js (the game) loads after this and finds its settings in `Module`.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');

  // The page never scrolls, zooms or selects while playing: the game takes every touch.
  var stop = function (e) { e.preventDefault(); };
  ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, stop);
  });
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  var Module = window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    ttOnFirstFrame: function () { status.className = 'gone'; }
  };

  // The back gesture of an installed app arrives as history going back. One entry of the
  // page's own stands in front of it; going back to it is the game's back key, and the
  // entry is put back unless the game asked to quit. Browsers skip entries added without a
  // user's touch, so it is added on the first one.
  var guarded = false;
  function guard() {
    if (guarded) return;
    history.pushState({ tidytruck: 'game' }, '');
    guarded = true;
  }
  window.addEventListener('popstate', function () {
    if (!guarded) return;
    guarded = false;
    var quit = Module._tt_web_back ? Module._tt_web_back() : 0;
    if (quit) history.back();
    else guard();
  });
  // The game quit by itself (its menu's back): leave the way back would.
  Module.ttLeave = function () {
    if (guarded) { guarded = false; history.go(-2); } else { history.back(); }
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

  refusalOnThePage(Module, status);
  keepSiteCurrent(Module);

  // A value of the address the game refuses (?scene=-1): it says why in place of the title,
  // and nothing starts.
  function refusalOnThePage(Module, status) {
    Module.ttRefuseStart = function (reason) {
      Module.ttRefusal = reason;
      status.textContent = '';
      status.className = 'refused';
      var title = document.createElement('div');
      title.textContent = 'Tidy Truck cannot start';
      var why = document.createElement('div');
      why.className = 'reason';
      why.textContent = reason.charAt(0).toUpperCase() + reason.slice(1) + '.';
      status.appendChild(title);
      status.appendChild(why);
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
