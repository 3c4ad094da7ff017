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

  // The offline cache: the game's files, served from the device after the first visit.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (err) {
        console.warn('tidytruck: no offline copy (' + err + ')');
      });
    });
  }
})();
