// Runs inside the game's module before main: the settings folder (/data) is read back from
// IndexedDB first, and the game hands it back through Module.ttPersist whenever a file in it
// changed. A browser that cannot open IndexedDB (private windows of some browsers) leaves the
// game playable with its settings kept for this visit, after one warning.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  if (new URLSearchParams(self.location.search).get('prefs') === 'memory') {
    Module.ttStoreFailed = true;
    return;
  }
  var available = false;
  try {
    available = !!self.indexedDB;  // reading it throws where storage is forbidden
  } catch (e) {}
  if (!available) {
    Module.ttStoreFailed = true;
    console.warn('tidytruck: settings cannot be kept on this device, they last for this visit (no IndexedDB)');
    return;
  }
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tt-settings');
  FS.syncfs(true, function (err) {
    if (err) {
      Module.ttStoreFailed = true;
      console.warn('tidytruck: settings cannot be kept on this device, they last for this visit (' + err + ')');
    }
    removeRunDependency('tt-settings');
  });
});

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
