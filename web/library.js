// Page functions that SDL's own page code calls by name (its sound's start on the
// first touch, its calls back into the game), kept in the page by this entry's needs.
mergeInto(LibraryManager.library, {
  fz_sdl_page__deps: ["$autoResumeAudioContext", "$dynCall"],
  fz_sdl_page: function () {},
});
