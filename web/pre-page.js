// Runs inside the game's module before main, with pre.js: how the page takes the browser's
// events.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // SDL cancels every touch it takes (touch-action: none already keeps the page from
  // scrolling or zooming). A browser sends a touch it will not let a page cancel, while it
  // is scrolling or while the page is slow to answer, and then reports each attempt in the
  // console. Such a touch still reaches the game; only the cancelling is left out.
  var register = JSEvents.registerOrRemoveHandler;
  JSEvents.registerOrRemoveHandler = function (handler) {
    if (handler.handlerFunc && /^touch/.test(handler.eventTypeString)) {
      var inner = handler.handlerFunc;
      handler.handlerFunc = function (e) {
        if (!e.cancelable) Object.defineProperty(e, 'preventDefault', { value: function () {} });
        return inner(e);
      };
    }
    return register.apply(this, arguments);
  };
});
