// Functions of emscripten's own library that the game's page answers in its own way (linked
// with --js-library, after emscripten's, so these take their place).
mergeInto(LibraryManager.library, {
  // The canvas's pixels per CSS pixel, which SDL reads when it opens the window and on every
  // resize: the game's pixel budget (Module.ttDensity, set by the game's loop) when there is
  // one, never more than the screen's own density.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var device = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Module.ttDensity > 0 ? Math.min(device, Module.ttDensity) : device;
  },
});
