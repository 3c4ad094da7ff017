// Runs inside the game's module before main: the settings folder (/data) is read back from
// IndexedDB first, and the game hands it back through Module.ttPersist whenever a file in it
// changed. A browser that cannot open IndexedDB (private windows of some browsers) leaves the
// game playable with its settings kept for this visit, after one warning; so does one whose
// IndexedDB does not answer.
Module['preRun'] = Module['preRun'] || [];
// How long the settings may take to come back from IndexedDB before the game starts without
// them (it opens in well under a second where it works).
Module.ttStoreWaitMs = Module.ttStoreWaitMs || 3000;
(function () {
  var memory = new URLSearchParams(self.location.search).get('prefs') === 'memory';
  var available = false;
  try {
    available = !!self.indexedDB;  // reading it throws where storage is forbidden
  } catch (e) {}
  // The settings' database is opened as soon as the runtime is defined, while the game's code
  // is still arriving and compiling (preRun comes only after that); the read then finds it open.
  var opening = null;
  if (!memory && available) {
    Module['preInit'] = [].concat(Module['preInit'] || [], function () {
      opening = new Promise(function (resolve) {
        try {
          IDBFS.getDB('/data', function () { resolve(); });
        } catch (e) {
          resolve();  // the read below meets the same problem and says so
        }
      });
    });
  }
  Module['preRun'].push(function () {
    FS.mkdir('/data');
    if (memory) {
      Module.ttStoreFailed = true;
      return;
    }
    if (!available) {
      Module.ttStoreFailed = true;
      console.warn('tidytruck: settings cannot be kept on this device, they last for this visit (no IndexedDB)');
      return;
    }
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tt-settings');
    // Storage that never answers (an open that fires nothing, or only `onblocked` while another
    // tab holds an old version) would keep the game from starting: after a short wait it plays
    // with the settings kept for this visit. A late answer is ignored and nothing is written back.
    var settled = false;
    var settle = function (why) {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      if (why) {
        Module.ttStoreFailed = true;
        console.warn('tidytruck: settings cannot be kept on this device, they last for this visit (' + why + ')');
      }
      if (self.performance && performance.mark) performance.mark('tt:settings');
      removeRunDependency('tt-settings');
    };
    var timer = setTimeout(function () {
      settle('the browser\'s storage did not answer in ' + Module.ttStoreWaitMs / 1000 + ' s');
    }, Module.ttStoreWaitMs);
    var read = function () { FS.syncfs(true, function (err) { settle(err ? String(err) : null); }); };
    if (opening) opening.then(read); else read();
  });
})();

(function () {
  var busy = false, again = false;
  Module.ttPersisted = 0;
  Module.ttPersist = function () {
    if (Module.ttStoreFailed) return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err && !Module.ttStoreFailed) {
        Module.ttStoreFailed = true;
        console.warn('tidytruck: settings cannot be kept on this device, they last for this visit (' + err + ')');
      }
      if (!err) Module.ttPersisted++;
      if (again) { again = false; Module.ttPersist(); }
    });
  };
})();
