# The browser build's page: the game compiled to WebAssembly, its assets and fonts
# packed beside it, and web/'s page code. tools/web/dist.sh makes the served folder
# (dist/: content-hashed names, precompressed copies) from what this links.
if(NOT FZ_WEB_ASSETS OR NOT EXISTS ${FZ_WEB_ASSETS}/levels.json)
  message(FATAL_ERROR "FZ_WEB_ASSETS must name a desktop build's asset folder (./run web sets it)")
endif()
set(FZ_WEB_FONTS /usr/share/fonts/truetype/dejavu)
target_link_options(
  fizzmarrow PRIVATE
  -sUSE_SDL=0
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  # The real loop's waits hand the page its thread back (platform/core/EngineWait.web.cpp).
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  # 64-bit values cross to the page as they are (no split into halves, which the
  # rewritten call stack does not take through a try block's calls).
  -sWASM_BIGINT=1
  -sENVIRONMENT=web
  # The page reads the scene shown and the store through these (web/pre.js).
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_fz_scene_name,_fz_pref_text,_fz_pref_int
  --js-library=${CMAKE_SOURCE_DIR}/web/library.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=fz_sdl_page
  -sMIN_WEBGL_VERSION=1
  --closure=0
  -lidbfs.js
  --pre-js=${CMAKE_SOURCE_DIR}/web/pre.js
  "SHELL:--preload-file ${FZ_WEB_ASSETS}@/assets"
  "SHELL:--preload-file ${FZ_WEB_FONTS}/DejaVuSans.ttf@${FZ_WEB_FONTS}/DejaVuSans.ttf"
  "SHELL:--preload-file ${FZ_WEB_FONTS}/DejaVuSans-Bold.ttf@${FZ_WEB_FONTS}/DejaVuSans-Bold.ttf")
# The packed files are part of the link: a changed asset links the page again.
file(GLOB_RECURSE FZ_WEB_ASSET_FILES CONFIGURE_DEPENDS ${FZ_WEB_ASSETS}/*)
set_target_properties(fizzmarrow PROPERTIES SUFFIX ".js" LINK_DEPENDS
                      "${CMAKE_SOURCE_DIR}/web/pre.js;${CMAKE_SOURCE_DIR}/web/library.js;${FZ_WEB_ASSET_FILES}")
