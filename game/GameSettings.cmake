# The game's settings and their build defaults (fz_setting: cmake/BuildSettings.cmake).
# The code reads them as game::setting::k<Key> (game/GameSettings.h).
fz_setting(GAME HOST "http://127.0.0.1:8088" "Backend base address")
fz_setting(GAME FRONTEND_WEB "http://127.0.0.1:8088" "Web front-end base address")
fz_setting(GAME BLOCK_EXPLORER "https://explorer.fizzmarrow.game" "Block-explorer base address")
fz_setting(GAME STORE_BASE "https://store.fizzmarrow.game" "Store base address (scheme and host)")
fz_setting(GAME DEVELOPER_PAGE "https://store.fizzmarrow.game/store/apps/dev?id=Fizzmarrow" "Developer page")
fz_setting(GAME AD_GAME_ID "fizzmarrow-house" "Ad service game identifier")
# The service reads the same default (engine::build::kFallbackKey): balances written
# before the game ever got the service's key are encrypted with it.
fz_setting(GAME FALLBACK_KEY "KV_PLOW_BRICK_ZEN_YAXH" "Fallback cipher key")
fz_setting(GAME LANGUAGE "" "Language code of the texts when the player has chosen none (empty: English)")
fz_setting(GAME REDUCE_MOTION "0"
           "1: less motion on screen when the player has not chosen (shorter falls, bursts and slides)")
fz_setting(GAME PLAYER_NAME "" "The name the player shows on the leaderboards; empty: one made from the installation")
